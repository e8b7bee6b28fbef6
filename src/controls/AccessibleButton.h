#pragma once
// A self-drawn button as a screen reader meets it: a push button named by its caption (or its
// tool tip when it shows a glyph or nothing), described by its tool tip, pressed by the press action as a
// click presses it.

#include <QAccessibleWidget>

class AccessibleButton : public QAccessibleWidget {
 public:
  explicit AccessibleButton(QWidget* widget);

  QString text(QAccessible::Text t) const override;
  QStringList actionNames() const override;
  void doAction(const QString& actionName) override;

  // A caption as it is spoken: the spaces that spread Chinese characters across a button go.
  static QString SpokenCaption(const QString& caption);
};
