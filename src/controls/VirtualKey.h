#pragma once
// Key and button codes as the owners compare them: the system's virtual-key numbers (13 Enter,
// 27 Escape, 38 Up, 'A'..'Z' and '0'..'9' as their upper-case characters ...), the shift state
// 1 Shift + 2 Ctrl + 4 Alt, and the mouse buttons 1 left + 2 right + 4 middle.

#include <Qt>

class QKeyEvent;

int VirtualKeyOf(const QKeyEvent* event);
int ShiftStateOf(const QKeyEvent* event);
int ShiftBits(Qt::KeyboardModifiers modifiers);
int MouseButtonBits(Qt::MouseButtons buttons);
