#include "controls/WindowMoveStarter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

WindowMoveStarter::WindowMoveStarter(std::function<void()> start, std::function<bool()> allowed,
                                     QObject* parent)
    : QObject(parent), m_start(std::move(start)), m_allowed(std::move(allowed)) {}

void WindowMoveStarter::Watch(QWidget* area) {
  if (area) area->installEventFilter(this);
}

bool WindowMoveStarter::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      const auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != Qt::LeftButton) break;
      m_pressedOn = m_allowed && !m_allowed() ? nullptr : watched;
      m_pressAt = e->globalPosition().toPoint();
      break;
    }
    case QEvent::MouseMove: {
      const auto* e = static_cast<QMouseEvent*>(event);
      if (watched != m_pressedOn) break;
      if (!(e->buttons() & Qt::LeftButton)) {
        m_pressedOn = nullptr;  // the release went elsewhere
        break;
      }
      if ((e->globalPosition().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
        break;
      m_pressedOn = nullptr;
      if (m_start) m_start();
      emit MoveStarted();
      break;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      // A double click is the window's (maximise), never the start of a move.
      if (watched == m_pressedOn) m_pressedOn = nullptr;
      break;
    default:
      break;
  }
  return false;
}
