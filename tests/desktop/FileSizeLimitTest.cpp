#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include "desktop/DesktopSupport.h"
#include "storage/ModDatabase.h"

namespace {

// Small enough that a save of a few songs cannot be written; the lock file still fits.
constexpr rlim_t kLimit = 256;

// The child as a shell's `ulimit -f` leaves it: the limit set and SIGXFSZ at its default (which
// ends the process), not the ignored disposition a test process might hand down.
void LimitFileSize(QProcess& p) {
  p.setChildProcessModifier([] {
    ::signal(SIGXFSZ, SIG_DFL);
    const rlimit lim{kLimit, kLimit};
    ::setrlimit(RLIMIT_FSIZE, &lim);
  });
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QByteArray OldDatabase() {
  ModDatabase::Contents c;
  c.Playlists.emplace_back().Title = "old";
  return ModDatabase::Serialize(c);
}

class FileSizeLimit : public desktop::PlayerCopy {
 protected:
  // Starts the player, hands it the three songs through a second start, and ends it the way a
  // logout does; true when it ended by itself rather than by a signal.
  bool SessionEndedNormally(bool limited) {
    players.push_back(std::make_unique<QProcess>());
    QProcess* p = players.back().get();
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(root);
    if (limited) LimitFileSize(*p);
    p->start(root + "/sonvale", {});
    EXPECT_TRUE(p->waitForStarted(5000));
    QElapsedTimer t;
    t.start();
    while (QDir(runtime.path()).entryList({"sonvale-*.sock"}, QDir::System).isEmpty() && t.elapsed() < 10000)
      QTest::qWait(20);
    QProcess* second = Launch({Song(0), Song(1), Song(2)});
    EXPECT_TRUE(desktop::FinishedWithin(second, 5000));
    EXPECT_EQ(second->exitCode(), 0) << "the songs were handed over";
    p->terminate();
    EXPECT_TRUE(desktop::FinishedWithin(p, 10000));
    return p->exitStatus() == QProcess::NormalExit;
  }
};

}  // namespace

// Under a file-size limit the exit save fails like a save to a full disk: the player ends as it
// should and the file it could not replace stays as it was.
TEST_F(FileSizeLimit, ThePlayersExitSaveFailsWithoutEndingIt) {
  const QString db = root + "/Database.db";
  {
    QFile f(db);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(OldDatabase());
  }
  EXPECT_TRUE(SessionEndedNormally(true)) << "ended by SIGXFSZ";
  EXPECT_EQ(ReadAll(db), OldDatabase());
  EXPECT_EQ(QDir(root).entryList({"Database.db.tmp-*"}, QDir::Files | QDir::Hidden), QStringList{});

  // Without the limit the same session saves the songs: the save above had to be refused.
  EXPECT_TRUE(SessionEndedNormally(false));
  const QByteArray saved = ReadAll(db);
  EXPECT_GT(qsizetype(saved.size()), qsizetype(kLimit));
  EXPECT_EQ(ModDatabase::SongCount(ModDatabase::Parse(saved, {})), 3);
}

TEST_F(FileSizeLimit, TheCommandLineReportsTheFailedWrite) {
  QJsonArray items;
  for (int i = 0; i < 20; ++i) items.append(QJsonObject{{"File", QString("/m/%1.mp3").arg(i)}});
  const QJsonObject doc{{"playlists", QJsonArray{QJsonObject{{"title", "new"}, {"items", items}}}}};
  {
    QFile f(root + "/doc.json");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(doc).toJson(QJsonDocument::Compact));
    QFile d(root + "/out.db");
    ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    d.write(OldDatabase());
  }
  ASSERT_LT(QFileInfo(root + "/doc.json").size(), qint64(kLimit) * 8);
  QProcess cli;
  cli.setWorkingDirectory(root);
  LimitFileSize(cli);
  cli.start(QStringLiteral(SV_BIN_DIR "/sonvale-cli"), {"db", "write", "doc.json", "out.db"});
  ASSERT_TRUE(cli.waitForFinished(30000));
  EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit) << "ended by SIGXFSZ";
  EXPECT_EQ(cli.exitCode(), 1);
  EXPECT_TRUE(cli.readAllStandardError().contains("cannot write"));
  EXPECT_EQ(ReadAll(root + "/out.db"), OldDatabase());
}
