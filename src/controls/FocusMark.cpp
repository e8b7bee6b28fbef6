#include "controls/FocusMark.h"

#include <QFocusEvent>
#include <QKeyEvent>

FocusMark::FocusMark(QWidget* widget, QWidget* pointerArea)
    : QObject(widget), m_widget(widget), m_pointerArea(pointerArea) {
  if (widget) widget->installEventFilter(this);
  if (pointerArea) pointerArea->installEventFilter(this);
}

void FocusMark::Set(bool shown) {
  if (shown == m_shown) return;
  m_shown = shown;
  emit Changed(shown);
}

bool FocusMark::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_widget && (!m_pointerArea || watched != m_pointerArea)) return false;
  if (watched == m_pointerArea && watched != m_widget) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) Set(false);
    return false;
  }
  switch (event->type()) {
    case QEvent::FocusIn: {
      const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
      if (why == Qt::TabFocusReason || why == Qt::BacktabFocusReason || why == Qt::ShortcutFocusReason)
        Set(true);
      break;
    }
    case QEvent::FocusOut:
      // A menu or a dialog opened from the control keeps the focus in its window: the mark stays
      // for when it comes back.
      if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
          static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
        Set(false);
      break;
    case QEvent::KeyPress:
      if (m_widget->hasFocus()) Set(true);
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      Set(false);
      break;
    case QEvent::Hide:
      Set(false);
      break;
    default:
      break;
  }
  return false;
}
