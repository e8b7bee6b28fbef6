#include "controls/AccessibleList.h"

#include <QWidget>

#include "controls/AccessibleRow.h"
#include "controls/clsListViewControl.h"

AccessibleList::AccessibleList(clsListViewControl* list) : QAccessibleWidget(list, QAccessible::List) {}

clsListViewControl* AccessibleList::List() const { return static_cast<clsListViewControl*>(widget()); }

int AccessibleList::childCount() const { return List()->ListCount(); }

QAccessibleInterface* AccessibleList::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return m_rows.At(index, [this, index] { return new AccessibleRow(List(), index); });
}

int AccessibleList::indexOfChild(const QAccessibleInterface* child) const {
  const auto* row = dynamic_cast<const AccessibleRow*>(child);
  return row && row->isValid() ? row->Index() : -1;
}

QAccessibleInterface* AccessibleList::childAt(int x, int y) const {
  const clsListViewControl* list = List();
  const QPoint p = list->viewport()->mapFromGlobal(QPoint(x, y));
  const int row = list->viewport()->rect().contains(p) ? list->HitTest(p.x(), p.y()) : -1;
  return row >= 0 ? child(row) : nullptr;
}

QAccessibleInterface* AccessibleList::focusChild() const {
  const clsListViewControl* list = List();
  return list->hasFocus() && list->GetFocusedItem() >= 0 ? child(list->GetFocusedItem()) : nullptr;
}

QAccessible::State AccessibleList::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  s.multiSelectable = true;
  return s;
}

QString AccessibleList::text(QAccessible::Text t) const {
  if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return List()->ListAccessName();
  return QAccessibleWidget::text(t);
}
