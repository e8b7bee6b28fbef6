#pragma once
// The player on a desktop of its own: a private session bus (a dbus-daemon of the test's own, as
// dbus-run-session starts one), a runtime folder, and a portable copy of the real player with a
// few long silent songs.

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "windows/ProgramFolderTest.h"

namespace desktop {

// 16-bit mono PCM at 8 kHz: long enough to stay on one song while a test talks to it, small on disk.
inline void WriteSilentWav(const QString& path, int seconds) {
  const quint32 rate = 8000, bytes = rate * 2 * quint32(seconds);
  QByteArray out;
  QDataStream s(&out, QIODevice::WriteOnly);
  s.setByteOrder(QDataStream::LittleEndian);
  s.writeRawData("RIFF", 4);
  s << quint32(36 + bytes);
  s.writeRawData("WAVEfmt ", 8);
  s << quint32(16) << quint16(1) << quint16(1) << rate << rate * 2 << quint16(2) << quint16(16);
  s.writeRawData("data", 4);
  s << bytes;
  out.append(QByteArray(int(bytes), '\0'));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(out);
}

// A session bus for this test alone.
class PrivateBus {
 public:
  PrivateBus() {
    m_daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    if (!m_daemon.waitForStarted(5000)) return;
    QElapsedTimer t;
    t.start();
    while (!m_daemon.canReadLine() && t.elapsed() < 5000) m_daemon.waitForReadyRead(100);
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
  }
  ~PrivateBus() {
    m_daemon.kill();
    m_daemon.waitForFinished(2000);
  }
  QString Address() const { return m_address; }

 private:
  QProcess m_daemon;
  QString m_address;
};

// A portable folder holding a copy of the player (its data folder is the folder of the
// executable, so a link would point back at the build folder), the plug-ins and three songs.
class PlayerCopy : public ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    ASSERT_TRUE(QFile::copy(QStringLiteral(SV_BIN_DIR "/sonvale"), root + "/sonvale"));
    QDir().mkpath(root + "/Plugin");
    for (const QString& dll : QDir(SV_PLUGIN_DIR).entryList({"*.dll"}, QDir::Files))
      QFile::link(QString(SV_PLUGIN_DIR) + "/" + dll, root + "/Plugin/" + dll);
    QDir().mkpath(root + "/music");
    for (const char* name : {"01 alpha", "02 beta", "03 gamma"})
      WriteSilentWav(root + "/music/" + name + ".wav", 60);
    QFile ini(root + "/Setting.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Setting]\r\nSavedVolume=5000\r\nLoopIndex=3\r\n");
    ini.close();
    settings.Load(root + "/Setting.ini");
    ASSERT_TRUE(QDir().mkpath(runtime.path()));
    env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("SDL_AUDIODRIVER", "dummy");
    env.insert("HOME", home.path());
    env.insert("XDG_CACHE_HOME", home.path() + "/cache");
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    // A player without a usable runtime folder makes its own in the temporary folder.
    ASSERT_TRUE(QDir().mkpath(home.path() + "/tmp"));
    env.insert("TMPDIR", home.path() + "/tmp");
    env.remove("DBUS_SESSION_BUS_ADDRESS");
  }
  void TearDown() override {
    for (auto& p : players) {
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(3000);
      }
    }
    ProgramFolderTest::TearDown();
  }

  QString Song(int i) const {
    static const char* const names[] = {"01 alpha", "02 beta", "03 gamma"};
    return root + "/music/" + names[i] + ".wav";
  }

  // Starts the copy with these arguments (from `folder`, the player's folder when empty); with
  // `traceLog`, its file calls are written there.
  QProcess* Launch(const QStringList& args, const QString& folder = QString(),
                   const QString& traceLog = QString()) {
    players.push_back(std::make_unique<QProcess>());
    QProcess* p = players.back().get();
    QProcessEnvironment launched = env;
    // LeakSanitizer cannot stop the threads of a traced process to look for leaks.
    if (!traceLog.isEmpty()) launched.insert("ASAN_OPTIONS", "detect_leaks=0");
    p->setProcessEnvironment(launched);
    p->setWorkingDirectory(folder.isEmpty() ? root : folder);
    if (traceLog.isEmpty())
      p->start(root + "/sonvale", args);
    else
      p->start("strace", QStringList{"-f", "-qq", "-o", traceLog, "-e",
                                     "trace=open,openat,creat,rename,renameat,renameat2,unlink,unlinkat",
                                     root + "/sonvale"} +
                             args);
    EXPECT_TRUE(p->waitForStarted(5000));
    return p;
  }

  // Runs a command line tool to its end with the test's environment; its output, trimmed.
  QString Run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(10000);
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }

  QTemporaryDir home, runtime;
  QProcessEnvironment env;
  std::vector<std::unique_ptr<QProcess>> players;
};

// Waits for the process to end while this thread's event loop keeps running.
inline bool FinishedWithin(QProcess* p, int ms) {
  QElapsedTimer t;
  t.start();
  while (p->state() != QProcess::NotRunning && t.elapsed() < ms) QTest::qWait(10);
  return p->state() == QProcess::NotRunning;
}

}  // namespace desktop
