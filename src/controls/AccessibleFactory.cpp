#include "controls/AccessibleFactory.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "controls/AccessibleButton.h"
#include "controls/AccessibleCaption.h"
#include "controls/AccessibleLabel.h"
#include "controls/AccessibleList.h"
#include "controls/AccessibleLyrics.h"
#include "controls/AccessibleSlider.h"
#include "controls/AccessibleTabStrip.h"
#include "controls/clsListViewControl.h"

namespace AccessibleFactory {

namespace {
constexpr const char* kKindProperty = "sonvaleAccessibleKind";
constexpr const char* kOwnerProperty = "sonvaleAccessibleOwner";
}  // namespace

void Install() { QAccessible::installFactory(&Create); }

void Mark(QWidget* widget, Kind kind, QObject* owner) {
  if (!widget) return;
  widget->setProperty(kKindProperty, int(kind));
  widget->setProperty(kOwnerProperty, QVariant::fromValue(QPointer<QObject>(owner)));
  // An interface the toolkit made before the mark (a widget shown while a reader listens) is
  // the plain one: it goes, and the next question makes the marked one.
  if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

Kind KindOf(const QObject* widget) {
  const QVariant v = widget ? widget->property(kKindProperty) : QVariant();
  return v.isValid() ? Kind(v.toInt()) : Kind::None;
}

QObject* OwnerOf(const QObject* widget) {
  return widget ? widget->property(kOwnerProperty).value<QPointer<QObject>>().data() : nullptr;
}

QAccessibleInterface* Create(const QString& className, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  if (className == QLatin1String("clsListViewControl"))
    return new AccessibleList(static_cast<clsListViewControl*>(widget));
  switch (KindOf(object)) {
    case Kind::Button:
      return new AccessibleButton(widget);
    case Kind::Slider:
      return new AccessibleSlider(widget);
    case Kind::TabStrip:
      return new AccessibleTabStrip(widget);
    case Kind::Caption:
      return new AccessibleCaption(widget);
    case Kind::Lyrics:
      return new AccessibleLyrics(widget);
    case Kind::Label:
      return new AccessibleLabel(widget);
    case Kind::None:
      break;
  }
  return nullptr;
}

}  // namespace AccessibleFactory
