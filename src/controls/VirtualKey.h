#pragma once
// Key codes as the owners compare them: the system's virtual-key numbers (13 Enter, 27 Escape,
// 38 Up, 'A'..'Z' and '0'..'9' as their upper-case characters ...), and the shift state
// 1 Shift + 2 Ctrl + 4 Alt.

class QKeyEvent;

int VirtualKeyOf(const QKeyEvent* event);
int ShiftStateOf(const QKeyEvent* event);
