#include "X11Session.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>

QString X11Session::Run(const QString& program, const QStringList& args, int* exitCode) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(10000);
  if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

X11Session::X11Session() {
  for (const char* tool : {"Xvfb", "xdotool", "xprop"})
    if (QStandardPaths::findExecutable(tool).isEmpty()) {
      m_why = QStringLiteral("%1 is not installed (scripts/install-deps.sh)").arg(tool);
      return;
    }
  m_server = std::make_unique<QProcess>();
  // The server writes the display it chose to its standard output.
  m_server->start(QStringLiteral("Xvfb"),
                  {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
  if (!m_server->waitForStarted(5000)) {
    m_why = QStringLiteral("Xvfb did not start");
    return;
  }
  QElapsedTimer t;
  t.start();
  QByteArray number;
  while (!number.contains('\n') && t.elapsed() < 10000) {
    m_server->waitForReadyRead(200);
    number += m_server->readAllStandardOutput();
  }
  if (!number.contains('\n')) {
    m_why = QStringLiteral("Xvfb named no display");
    return;
  }
  qputenv("DISPLAY", ":" + number.trimmed());
  if (!QStandardPaths::findExecutable("openbox").isEmpty()) {
    m_wm = std::make_unique<QProcess>();
    m_wm->start(QStringLiteral("openbox"), {"--sm-disable"});
    // Ready when it has claimed the root window as the manager of the session.
    while (t.elapsed() < 10000 && !Run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"))
      QThread::msleep(50);
  }
  m_ready = true;
}

X11Session::~X11Session() {
  for (auto* p : {m_wm.get(), m_server.get()}) {
    if (!p || p->state() == QProcess::NotRunning) continue;
    p->terminate();
    if (!p->waitForFinished(3000)) {
      p->kill();
      p->waitForFinished(3000);
    }
  }
}
