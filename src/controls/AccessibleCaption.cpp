#include "controls/AccessibleCaption.h"

#include <QWidget>

#include "controls/ModTextMove.h"

AccessibleCaption::AccessibleCaption(QWidget* widget) : QAccessibleWidget(widget, QAccessible::StaticText) {}

QString AccessibleCaption::text(QAccessible::Text t) const {
  if (t == QAccessible::Name) return ModTextMove::Captions.join(QStringLiteral(" / "));
  return QAccessibleWidget::text(t);
}
