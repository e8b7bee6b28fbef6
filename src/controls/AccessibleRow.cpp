#include "controls/AccessibleRow.h"

#include <QTimer>
#include <QWidget>

#include "controls/clsListViewControl.h"

AccessibleRow::AccessibleRow(clsListViewControl* list, int index) : m_list(list), m_index(index) {}

bool AccessibleRow::isValid() const { return m_list && m_index < m_list->ListCount(); }

QWindow* AccessibleRow::window() const { return m_list ? m_list->window()->windowHandle() : nullptr; }

QAccessibleInterface* AccessibleRow::parent() const {
  return m_list ? QAccessible::queryAccessibleInterface(m_list) : nullptr;
}

QString AccessibleRow::text(QAccessible::Text t) const {
  if (!isValid()) return QString();
  switch (t) {
    case QAccessible::Name:
      return m_list->RowAccessName(m_index);
    case QAccessible::Description:
      return m_list->RowAccessPlaying(m_index) ? m_list->PlayingRowText() : QString();
    default:
      return QString();
  }
}

QRect AccessibleRow::rect() const {
  if (!isValid()) return QRect();
  const QRect r = m_list->GetItemRect(m_index);
  if (r.isEmpty()) return QRect();
  QWidget* port = m_list->viewport();
  return QRect(port->mapToGlobal(QPoint(0, r.top())), QSize(port->width(), r.height()));
}

QAccessible::State AccessibleRow::state() const {
  QAccessible::State s;
  if (!isValid()) {
    s.invalid = true;
    return s;
  }
  s.selectable = true;
  s.multiSelectable = true;
  s.focusable = true;
  s.selected = m_list->Selected(m_index);
  s.focused = m_list->hasFocus() && m_list->GetFocusedItem() == m_index;
  s.active = m_list->RowAccessPlaying(m_index);
  s.invisible = !m_list->isVisible();
  s.offscreen = !m_list->ItemVisible(m_index);
  return s;
}

void* AccessibleRow::interface_cast(QAccessible::InterfaceType t) {
  return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList AccessibleRow::actionNames() const { return {pressAction(), setFocusAction()}; }

void AccessibleRow::doAction(const QString& actionName) {
  if (!isValid()) return;
  if (actionName == setFocusAction()) {
    m_list->SelectOnlyItem(m_index);
    m_list->setFocus(Qt::OtherFocusReason);
  } else if (actionName == pressAction()) {
    // After the reader's call has returned, as a key would.
    QTimer::singleShot(0, m_list, [list = m_list, index = m_index] {
      if (list && index < list->ListCount()) list->ActivateRow(index);
    });
  }
}
