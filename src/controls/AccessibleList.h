#pragma once
// A playlist's list as a screen reader meets it: a list whose items are the rows of the view,
// each named by its song (title, artist, album, length), the playing one marked.

#include <QAccessibleWidget>

#include "controls/AccessibleChildren.h"

class clsListViewControl;

class AccessibleList : public QAccessibleWidget {
 public:
  explicit AccessibleList(clsListViewControl* list);

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;
  QAccessible::State state() const override;
  QString text(QAccessible::Text t) const override;

  clsListViewControl* List() const;

 private:
  mutable AccessibleChildren m_rows;
};
