#include "controls/AccessibleChildren.h"

AccessibleChildren::~AccessibleChildren() {
  for (QAccessible::Id id : m_ids) QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface* AccessibleChildren::At(int index, const std::function<QAccessibleInterface*()>& make) {
  const auto it = m_ids.constFind(index);
  if (it != m_ids.constEnd())
    if (QAccessibleInterface* known = QAccessible::accessibleInterface(*it)) return known;
  QAccessibleInterface* made = make();
  if (!made) return nullptr;
  m_ids.insert(index, QAccessible::registerAccessibleInterface(made));
  return made;
}
