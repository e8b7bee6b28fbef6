#pragma once
// Whether a widget shows that the keyboard works on it: from a focus that came by Tab or
// Shift+Tab, or from the first key it receives, until a mouse press on it or the focus leaves.
// A focus that the pointer gives (a click, the bars taking the focus on hover) shows nothing, so
// a window used with the mouse looks as it always did.

#include <QObject>
#include <QPointer>
#include <QWidget>

class FocusMark : public QObject {
  Q_OBJECT

 public:
  // `pointerArea`: where the widget takes its mouse presses when that is another widget (a list's
  // viewport).
  explicit FocusMark(QWidget* widget, QWidget* pointerArea = nullptr);
  bool Shown() const { return m_shown; }
  QWidget* Widget() const { return m_widget; }

 signals:
  void Changed(bool shown);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Set(bool shown);

  QPointer<QWidget> m_widget;
  QPointer<QWidget> m_pointerArea;
  bool m_shown = false;
};
