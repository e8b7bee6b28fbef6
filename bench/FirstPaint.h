#pragma once
// Watches for the first paint event that reaches a widget, for the start-up benchmarks.

#include <QEvent>
#include <QObject>
#include <QWidget>

class FirstPaint : public QObject {
 public:
  QWidget* target = nullptr;
  bool seen = false;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == target && e->type() == QEvent::Paint) seen = true;
    return false;
  }
};
