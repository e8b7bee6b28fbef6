// One player per data folder: a second start of the real player hands its paths to the one that
// runs (here the test's own window) and ends, without ever writing the data files.

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSignalSpy>
#include <QtEndian>
#include <cstring>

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

// The open descriptors and resident memory (kB) of a running process.
int Descriptors(qint64 pid) {
  return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                 .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                 .size());
}
qint64 ResidentKb(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/status").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
  return -1;
}

// A client of a player's socket, closed when it goes.
struct Client {
  int fd = -1;
  explicit Client(const QString& path) {
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path);
    std::memcpy(sa.sun_path, p.constData(), size_t(p.size()));
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  Client(Client&& o) noexcept : fd(std::exchange(o.fd, -1)) {}
  ~Client() { Close(); }
  void Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

// The socket a player started with `runtime` as its runtime folder listens on, once it does.
QString WaitForSocket(const QStringList& folders, int ms = 10000) {
  QElapsedTimer t;
  t.start();
  do {
    for (const QString& folder : folders) {
      const QStringList found = QDir(folder).entryList({"sonvale-*.sock"}, QDir::System);
      if (!found.isEmpty()) return folder + "/" + found.first();
    }
    QTest::qWait(20);
  } while (t.elapsed() < ms);
  return QString();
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
  SingleInstance first(root, runtime.path());
  ASSERT_EQ(first.Claim({}), SingleInstance::Role::Primary);
  auto w = Open(first);
  w->TrayIcon()->AvailableHook = [] { return true; };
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

TEST_F(SecondStart, AFloodOfIdleAndStalledClientsKeepsDescriptorsAndMemoryBounded) {
  QProcess* first = Launch({});
  const QString socket = WaitForSocket({runtime.path()});
  ASSERT_FALSE(socket.isEmpty()) << "the player never listened";
  QTest::qWait(500);  // the window settles
  const qint64 pid = first->processId();
  const int fds = Descriptors(pid);
  const qint64 rss = ResidentKb(pid);
  constexpr int kSlack = 4;  // the toolkit may open a few of its own meanwhile

  {
    std::vector<Client> idle;
    for (int i = 0; i < 300; ++i) idle.emplace_back(socket);
    QTest::qWait(1000);
    EXPECT_LE(Descriptors(pid), fds + SingleInstance::kMaxClients + kSlack)
        << "idle clients hold descriptors";
  }
  // The served ones are cut when their time is up.
  QTest::qWait(SingleInstance::kClientMs + 500);
  EXPECT_LE(Descriptors(pid), fds + kSlack);

  {
    // Each declares the largest message and stalls after a megabyte of it.
    constexpr qint64 kSent = 1 << 20;
    std::vector<Client> stalled;
    std::vector<qint64> sent;
    QByteArray head(4, 0);
    qToBigEndian(SingleInstance::kMaxMessage, head.data());
    const QByteArray chunk = head + QByteArray(64 << 10, 'x');
    for (int i = 0; i < 50; ++i) {
      stalled.emplace_back(socket);
      sent.push_back(0);
    }
    QElapsedTimer t;
    t.start();
    for (bool busy = true; busy && t.elapsed() < 2000;) {
      busy = false;
      for (size_t i = 0; i < stalled.size(); ++i) {
        if (stalled[i].fd < 0 || sent[i] >= kSent) continue;
        const char* data = sent[i] == 0 ? chunk.constData() : chunk.constData() + 4;
        const qint64 want = std::min<qint64>(sent[i] == 0 ? chunk.size() : chunk.size() - 4, kSent - sent[i]);
        const ssize_t n = ::send(stalled[i].fd, data, size_t(want), MSG_NOSIGNAL);
        if (n > 0) sent[i] += n;
        if (n < 0 && errno != EAGAIN) stalled[i].Close();  // turned away
        busy = busy || (stalled[i].fd >= 0 && sent[i] < kSent);
      }
      QTest::qWait(5);
    }
    QTest::qWait(300);
    EXPECT_LE(Descriptors(pid), fds + SingleInstance::kMaxClients + kSlack);
    EXPECT_LT(ResidentKb(pid) - rss, 16 * 1024) << "the stalled messages are held in memory";
  }
  // Once the stalled ones are cut, a real start is served again.
  QTest::qWait(SingleInstance::kClientMs + 500);
  QProcess* second = Launch({Song(1)});
  ASSERT_TRUE(desktop::FinishedWithin(second, 5000));
  EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
  EXPECT_EQ(first->state(), QProcess::Running);
}

// Root writes into any folder: there the players run as nobody, to whom a folder can be closed.
constexpr uid_t kNobody = 65534;

void Own(const QString& path, int mode) {
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kNobody, kNobody), 0);
  }
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
}

TEST_F(SecondStart, AReadOnlyDataOrRuntimeFolderStillLetsTheSecondHandItsPathsOver) {
  struct Case {
    const char* name;
    bool dataReadOnly;
    const char* runtime;  // "usable", "read-only" or "unset"
  } cases[] = {
      {"read-only data folder", true, "usable"},
      {"read-only runtime folder", false, "read-only"},
      {"no runtime folder", false, "unset"},
  };
  // Not a portable copy: the program folder is not the players' to write, so the data goes to the
  // XDG folders of the home.
  ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);
  Own(home.path(), 0755);
  for (const char* sub : {"/tmp", "/config", "/cache", "/data"}) {
    ASSERT_TRUE(QDir().mkpath(home.path() + sub));
    Own(home.path() + sub, 0700);
  }
  const QString data = home.path() + "/data/sonvale";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(QDir().mkpath(data));
    Own(data, c.dataReadOnly ? 0500 : 0700);
    Own(runtime.path(), std::string(c.runtime) == "read-only" ? 0500 : 0700);
    QProcessEnvironment e = env;
    if (std::string(c.runtime) == "unset") e.remove("XDG_RUNTIME_DIR");
    auto start = [&](const QStringList& args) {
      players.push_back(std::make_unique<QProcess>());
      QProcess* p = players.back().get();
      p->setProcessEnvironment(e);
      p->setWorkingDirectory(home.path());
      p->setChildProcessModifier([] {
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(126);
      });
      p->start(root + "/sonvale", args);
      EXPECT_TRUE(p->waitForStarted(5000));
      return p;
    };
    QProcess* first = start({});
    const QString socket =
        WaitForSocket({runtime.path(), home.path() + "/tmp/sonvale-" +
                                           QString::number(::geteuid() == 0 ? kNobody : ::getuid())});
    EXPECT_FALSE(socket.isEmpty()) << "the first never listened";
    QProcess* second = start({Song(1)});
    const bool ended = desktop::FinishedWithin(second, 5000);
    EXPECT_TRUE(ended) << "the second runs beside the first";
    if (ended) {
      EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
    }
    EXPECT_EQ(first->state(), QProcess::Running);
    for (QProcess* p : {first, second}) {
      p->kill();
      p->waitForFinished(3000);
    }
    // A killed player leaves its lock and socket; the next case starts afresh.
    QDir(runtime.path()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(runtime.path()));
    QDir(home.path() + "/tmp").removeRecursively();
    ASSERT_TRUE(QDir().mkpath(home.path() + "/tmp"));
    Own(home.path() + "/tmp", 0700);
    ::chmod(QFile::encodeName(data).constData(), 0700);
    QDir(data).removeRecursively();
  }
}

}  // namespace
