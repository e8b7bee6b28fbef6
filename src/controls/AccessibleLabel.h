#pragma once
// A self-drawn area that shows text (the song area's title, album and artist) as a screen
// reader meets it: a label named by what the owner says it shows.

#include <QAccessibleWidget>

class AccessibleLabel : public QAccessibleWidget {
 public:
  explicit AccessibleLabel(QWidget* widget);
};
