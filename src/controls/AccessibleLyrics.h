#pragma once
// The lyrics panel as a screen reader meets it: text named by the current line, which changes
// (and is announced) as the song goes on, described as the lyrics.

#include <QAccessibleWidget>

class AccessibleLyrics : public QAccessibleWidget {
 public:
  explicit AccessibleLyrics(QWidget* widget);
  QString text(QAccessible::Text t) const override;
};
