#pragma once
// The accessible interfaces of the parts of one control that are no widgets (rows, tabs), made
// when first asked for, registered with the toolkit and kept by position until the control's
// own interface goes.

#include <QAccessible>
#include <QHash>
#include <functional>

class AccessibleChildren {
 public:
  AccessibleChildren() = default;
  ~AccessibleChildren();
  AccessibleChildren(const AccessibleChildren&) = delete;
  AccessibleChildren& operator=(const AccessibleChildren&) = delete;

  QAccessibleInterface* At(int index, const std::function<QAccessibleInterface*()>& make);

 private:
  QHash<int, QAccessible::Id> m_ids;
};
