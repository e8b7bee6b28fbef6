#pragma once
// A private X server (Xvfb, its display chosen by the server itself) with a window manager, for
// the tests that need real X events: xdotool moves the pointer and presses its buttons as a
// user would.

#include <QProcess>
#include <QString>
#include <memory>

class X11Session {
 public:
  // Starts Xvfb and openbox and sets DISPLAY; Ready() says whether it worked, Why() why not.
  X11Session();
  ~X11Session();
  bool Ready() const { return m_ready; }
  QString Why() const { return m_why; }
  bool HasWindowManager() const { return m_wm != nullptr; }

  // Runs a tool of the X session to its end; its standard output.
  static QString Run(const QString& program, const QStringList& args, int* exitCode = nullptr);

 private:
  std::unique_ptr<QProcess> m_server, m_wm;
  bool m_ready = false;
  QString m_why;
};
