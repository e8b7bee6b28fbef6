#pragma once
// Mouse input through the window system's path: the toolkit itself finds the widget under the
// point for each event and detects the double click, so the second press of a double click
// reaches the widgets as it does for a user (press, release, double click, release), possibly a
// different widget from the first press when the first click changed what lies there.

#include <QTest>
#include <QWidget>
#include <QWindow>

namespace sysinput {

inline QPoint InWindow(QWidget* w, QPoint p) {
  return w->mapTo(w->window(), p.isNull() ? w->rect().center() : p);
}
inline void Click(QWidget* w, QPoint p = {}) {
  QTest::mouseClick(w->window()->windowHandle(), Qt::LeftButton, {}, InWindow(w, p));
}
inline void DoubleClick(QWidget* w, QPoint p = {}) {
  QTest::mouseDClick(w->window()->windowHandle(), Qt::LeftButton, {}, InWindow(w, p));
}

}  // namespace sysinput
