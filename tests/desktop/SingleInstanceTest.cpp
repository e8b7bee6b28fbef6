// One player per data folder: a second start of the real player hands its paths to the one that
// runs (here the test's own window) and ends, without ever writing the data files.

#include <sys/stat.h>

#include <QSignalSpy>

#include "DesktopSupport.h"
#include "controls/clsNotifyIcon.h"
#include "desktop/SingleInstance.h"
#include "windows/clsPlayList.h"
#include "windows/frmMain.h"
#include "windows/frmPlayList.h"

namespace {

// What identifies one version of a file: a rewrite (always through a new file) changes it.
QString Version(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return QStringLiteral("absent");
  return QStringLiteral("%1/%2.%3").arg(st.st_ino).arg(st.st_mtim.tv_sec).arg(st.st_mtim.tv_nsec);
}

// The calls of a traced process that open a data file for writing or put one in place.
QStringList DataWrites(const QString& traceLog) {
  QFile f(traceLog);
  if (!f.open(QIODevice::ReadOnly)) return {"no trace"};
  const QString calls = QString::fromUtf8(f.readAll());
  if (!calls.contains("sonvale.lock")) return {"the trace misses the lock: nothing was traced"};
  QStringList out;
  for (const QString& line : calls.split('\n')) {
    if (!line.contains("Setting.ini") && !line.contains("Database.db")) continue;
    if (line.contains("O_WRONLY") || line.contains("O_RDWR") || line.contains("O_CREAT") ||
        line.contains("rename") || line.contains("unlink"))
      out << line;
  }
  return out;
}

class SecondStart : public desktop::PlayerCopy {
 protected:
  std::unique_ptr<frmMain> Open(SingleInstance& instance) {
    auto w = std::make_unique<frmMain>(settings);
    EXPECT_TRUE(w->ok());
    frmMain* raw = w.get();
    QObject::connect(&instance, &SingleInstance::Activated, raw, [raw](const QStringList& paths) {
      raw->RaiseWindow();
      raw->OpenPaths(paths);
    });
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    return w;
  }
  static QStringList Files(frmMain& w) {
    QStringList out;
    const clsListView& list = w.PlayList()->Active()->List();
    for (int i = 0; i < list.ListCount(); ++i) out << list.ArrItem(i)->File;
    return out;
  }
  QString DataFiles() const { return Version(root + "/Setting.ini") + " " + Version(root + "/Database.db"); }
};

TEST_F(SecondStart, HandsItsPathsToTheRunningPlayerWhichComesForward) {
  clsNotifyIcon::AvailableHook = [] { return true; };
  SingleInstance first(root, runtime.path());
  ASSERT_EQ(first.Claim({}), SingleInstance::Role::Primary);
  auto w = Open(first);
  w->PlayList()->Active()->Core().AddFile(Song(0));

  struct Case {
    const char* how;
    std::function<void()> putAway;
    QString argument;  // relative to the second's working folder, the music folder
    int song;
  } cases[] = {
      {"from the tray", [&] { w->ToggleWindow(); }, "02 beta.wav", 1},
      {"minimised", [&] { w->showMinimized(); }, "./../music/03 gamma.wav", 2},
  };
  // A second start hands over before its toolkit would start: with no display it could reach,
  // the toolkit would end it with an error.
  env.insert("QT_QPA_PLATFORM", "no-such-display");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    c.putAway();
    QTest::qWait(50);
    ASSERT_TRUE(!w->isVisible() || w->isMinimized());
    QElapsedTimer t;
    t.start();
    // Traced: the first writes its own settings meanwhile, so only the calls tell who wrote.
    const QString trace = home.path() + "/trace-" + QString::number(c.song);
    QProcess* second = Launch({c.argument}, root + "/music", trace);
    ASSERT_TRUE(desktop::FinishedWithin(second, 2000)) << "the second start did not end within 2 s";
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isMinimized());
    EXPECT_EQ(Files(*w).last(), Song(c.song));
    EXPECT_EQ(w->PlayList()->Active()->List().IndexOfPlaying(), Files(*w).size() - 1)
        << "the added song plays";
    EXPECT_EQ(DataWrites(trace), QStringList{}) << "the second start wrote the data files";
  }
  w->cmdPlay_Click(10);
  w.reset();
}

TEST_F(SecondStart, WithoutARuntimeFolderTheLockAloneKeepsTheSecondOut) {
  SingleInstance first(root, QString());
  ASSERT_EQ(first.Claim({}), SingleInstance::Role::Primary);
  auto w = Open(first);
  const QString before = DataFiles();
  env.remove("XDG_RUNTIME_DIR");
  QProcess* second = Launch({Song(1)});
  ASSERT_TRUE(desktop::FinishedWithin(second, 5000));
  EXPECT_EQ(second->exitCode(), 1);
  EXPECT_TRUE(second->readAllStandardError().contains("another player")) << "it says why it ends";
  EXPECT_EQ(DataFiles(), before);
  EXPECT_EQ(Files(*w), QStringList{}) << "nothing was handed over";
  w->cmdPlay_Click(10);
  w.reset();
}

TEST_F(SecondStart, ALockAndSocketLeftByAKilledPlayerAreTakenOver) {
  QProcess* killed = Launch({});
  QElapsedTimer t;
  t.start();
  while (QDir(runtime.path()).entryList({"sonvale-*.sock"}, QDir::System).isEmpty() && t.elapsed() < 5000)
    QTest::qWait(20);
  ASSERT_TRUE(QFile::exists(root + "/sonvale.lock"));
  killed->kill();
  ASSERT_TRUE(killed->waitForFinished(3000));
  ASSERT_FALSE(QDir(runtime.path()).entryList({"sonvale-*.sock"}, QDir::System).isEmpty())
      << "a socket left behind";

  SingleInstance next(root, runtime.path());
  ASSERT_EQ(next.Claim({}, 500), SingleInstance::Role::Primary);
  QSignalSpy handed(&next, &SingleInstance::Activated);
  QProcess* second = Launch({Song(2)});
  ASSERT_TRUE(desktop::FinishedWithin(second, 2000));
  EXPECT_EQ(second->exitCode(), 0);
  ASSERT_EQ(handed.size(), 1);
  EXPECT_EQ(handed[0][0].toStringList(), QStringList{Song(2)});
}

}  // namespace
