#pragma once
// A flat slider (the seek and the volume bar) as a screen reader meets it: a slider from 0 to its
// range with its value, and as text what the bar shows (the time on the seek bar) or the share
// of the range in percent. A value set by the reader is a change by the user.

#include <QAccessibleWidget>
#include <QPointer>

class clsProgress;

class AccessibleSlider : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit AccessibleSlider(QWidget* widget);

  void* interface_cast(QAccessible::InterfaceType t) override;
  QString text(QAccessible::Text t) const override;

  QVariant currentValue() const override;
  void setCurrentValue(const QVariant& value) override;
  QVariant maximumValue() const override;
  QVariant minimumValue() const override;
  QVariant minimumStepSize() const override;

 private:
  clsProgress* Bar() const;
};
