#pragma once
// The screen reader's view of the self-drawn controls. A control marks the widget it draws on
// with the kind of control it is there (and the object that knows its state); the factory,
// installed once, makes the matching accessible interface when the toolkit asks for that
// widget's. The list control is known by its class and needs no mark.

#include <QAccessible>
#include <QString>

class QObject;
class QWidget;

namespace AccessibleFactory {

enum class Kind { None, Button, Slider, TabStrip, Caption, Lyrics, Label };

// Idempotent: the toolkit keeps one entry per factory.
void Install();
// Once, when the control takes the widget; an interface made for the widget before goes.
void Mark(QWidget* widget, Kind kind, QObject* owner = nullptr);
Kind KindOf(const QObject* widget);
QObject* OwnerOf(const QObject* widget);
QAccessibleInterface* Create(const QString& className, QObject* object);

}  // namespace AccessibleFactory
