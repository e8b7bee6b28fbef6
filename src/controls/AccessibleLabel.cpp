#include "controls/AccessibleLabel.h"

AccessibleLabel::AccessibleLabel(QWidget* widget) : QAccessibleWidget(widget, QAccessible::StaticText) {}
