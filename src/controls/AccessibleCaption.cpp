#include "controls/AccessibleCaption.h"

#include <QWidget>

#include "controls/AccessibleFactory.h"
#include "controls/ModTextMove.h"

AccessibleCaption::AccessibleCaption(QWidget* widget) : QAccessibleWidget(widget, QAccessible::StaticText) {}

QString AccessibleCaption::text(QAccessible::Text t) const {
  if (t == QAccessible::Name) {
    const auto* caption = qobject_cast<const ModTextMove*>(AccessibleFactory::OwnerOf(widget()));
    return caption ? caption->Captions.join(QStringLiteral(" / ")) : QString();
  }
  return QAccessibleWidget::text(t);
}
