#pragma once
// Starts the system's window move from areas that stand in for a title bar. A press alone does
// not start it: under a window manager a started move takes the pointer, and the second press of
// a double click would never reach the window. The move starts once the pointer has travelled
// the platform's drag distance with the left button held.

#include <QObject>
#include <QPoint>
#include <functional>

class QWidget;

class WindowMoveStarter : public QObject {
  Q_OBJECT

 public:
  // `start` begins the system move; `allowed` says whether a press may lead to one now (a
  // maximised window is not moved).
  WindowMoveStarter(std::function<void()> start, std::function<bool()> allowed, QObject* parent = nullptr);

  void Watch(QWidget* area);  // presses on `area` (not its children) may move the window

 signals:
  void MoveStarted();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> m_start;
  std::function<bool()> m_allowed;
  QObject* m_pressedOn = nullptr;  // the area holding a left press that may still become a move
  QPoint m_pressAt;                // global pixels
};
