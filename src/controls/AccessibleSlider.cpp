#include "controls/AccessibleSlider.h"

#include <QWidget>
#include <cmath>

#include "controls/AccessibleFactory.h"
#include "controls/clsProgress.h"

AccessibleSlider::AccessibleSlider(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Slider) {}

clsProgress* AccessibleSlider::Bar() const {
  return qobject_cast<clsProgress*>(AccessibleFactory::OwnerOf(widget()));
}

void* AccessibleSlider::interface_cast(QAccessible::InterfaceType t) {
  if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
  return QAccessibleWidget::interface_cast(t);
}

QString AccessibleSlider::text(QAccessible::Text t) const {
  const clsProgress* bar = Bar();
  switch (t) {
    case QAccessible::Name:
      return widget()->accessibleName().isEmpty() ? widget()->toolTip() : widget()->accessibleName();
    case QAccessible::Description:  // the reader's text of the value: what the bar shows
    case QAccessible::Value: {
      if (!bar) return QString();
      const QString shown = bar->CaptionText();
      if (!shown.isEmpty()) return shown;
      return QString::number(std::lround(100.0 * bar->Value() / bar->MAX())) + QStringLiteral(" %");
    }
    default:
      return QAccessibleWidget::text(t);
  }
}

QVariant AccessibleSlider::currentValue() const { return Bar() ? Bar()->Value() : 0.0; }

void AccessibleSlider::setCurrentValue(const QVariant& value) {
  if (clsProgress* bar = Bar(); bar && bar->Enabled()) bar->SetValueByUser(value.toDouble());
}

QVariant AccessibleSlider::maximumValue() const { return Bar() ? Bar()->MAX() : 1.0; }
QVariant AccessibleSlider::minimumValue() const { return 0.0; }
QVariant AccessibleSlider::minimumStepSize() const { return Bar() ? Bar()->PageSize() : 1; }
