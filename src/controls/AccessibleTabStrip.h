#pragma once
// The playlist tab strip as a screen reader meets it: a list of page tabs, one per playlist, the
// active one selected (and focused while the strip has the focus).

#include <QAccessibleWidget>

#include "controls/AccessibleChildren.h"

class ITabStripAccess;

class AccessibleTabStrip : public QAccessibleWidget {
 public:
  explicit AccessibleTabStrip(QWidget* widget);

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;
  QString text(QAccessible::Text t) const override;

  ITabStripAccess* Strip() const;

 private:
  mutable AccessibleChildren m_tabs;
};
