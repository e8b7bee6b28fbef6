#include "controls/AccessibleLyrics.h"

#include <QWidget>

#include "controls/AccessibleFactory.h"
#include "controls/LyricAnnouncer.h"

AccessibleLyrics::AccessibleLyrics(QWidget* widget) : QAccessibleWidget(widget, QAccessible::StaticText) {}

QString AccessibleLyrics::text(QAccessible::Text t) const {
  const auto* announcer = qobject_cast<LyricAnnouncer*>(AccessibleFactory::OwnerOf(widget()));
  switch (t) {
    case QAccessible::Name:
      return announcer ? announcer->Announced() : QString();
    case QAccessible::Description:
      return widget()->accessibleDescription();
    default:
      return QAccessibleWidget::text(t);
  }
}
