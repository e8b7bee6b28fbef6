#pragma once
// What Qt has no word for on X11: asking the window manager to leave a window out of the task bar
// and the pager. Does nothing on other platforms.

class QWindow;

namespace X11WindowHints {

// For a window that is mapped (the manager acts on a request for a window it manages).
void SkipTaskbar(QWindow* window);

}  // namespace X11WindowHints
