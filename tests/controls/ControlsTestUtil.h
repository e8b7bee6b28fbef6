#pragma once
#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include "controls/PictureBox.h"

namespace ctl {

inline void Mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPointF at) {
  QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}
inline void Press(QWidget* w, Qt::MouseButton b, QPointF at) { Mouse(w, QEvent::MouseButtonPress, b, b, at); }
inline void Release(QWidget* w, Qt::MouseButton b, QPointF at) {
  Mouse(w, QEvent::MouseButtonRelease, b, Qt::NoButton, at);
}
inline void Move(QWidget* w, Qt::MouseButtons held, QPointF at) {
  Mouse(w, QEvent::MouseMove, Qt::NoButton, held, at);
}
inline void Wheel(QWidget* w, int delta) {
  QWheelEvent e(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &e);
}

inline QRgb Pixel(PictureBox& box, int x, int y) { return box.Image().pixel(x, y) & 0xFFFFFF; }
inline QRgb Rgb(int r, int g, int b) { return qRgb(r, g, b) & 0xFFFFFF; }

}  // namespace ctl
