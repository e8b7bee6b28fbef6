#pragma once
// The scrolling caption of the title strip as a screen reader meets it: a label naming every
// caption of the list (the playing song and the next one), whichever is scrolled into view.

#include <QAccessibleWidget>

class AccessibleCaption : public QAccessibleWidget {
 public:
  explicit AccessibleCaption(QWidget* widget);
  QString text(QAccessible::Text t) const override;
};
