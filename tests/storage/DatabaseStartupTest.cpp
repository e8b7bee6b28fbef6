#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>

#include "StorageTestUtil.h"
#include "platform/AtomicFile.h"
#include "storage/ModDatabase.h"
#include "storage/PlaylistPage.h"

namespace {

using StorageTest::ReadAll;
using StorageTest::WriteFile;
using Found = ModDatabase::Startup::Found;

// Songs in a folder that is not there (an unplugged drive), which every load keeps.
std::unique_ptr<PlaylistPage> Page(const QString& title, int songs) {
  auto page = std::make_unique<PlaylistPage>();
  page->Title = title;
  for (int i = 0; i < songs; ++i) {
    auto it = std::make_shared<clsItem>();
    it->File = QString("/unplugged/%1/%2.mp3").arg(title).arg(i);
    it->Title = QString("song %1").arg(i);
    page->List.ArrAdd(it);
  }
  return page;
}

QByteArray Bytes(int songs, const QString& title = "list") {
  return ModDatabase::Serialize({Page(title, songs).get()}, 0);
}

QStringList Leftovers(const QString& dir) {
  return QDir(dir).entryList({"Database.db.tmp-*"}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

bool IsRegular(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Sets a file's times back, as a file left by an earlier run has them.
void Age(const QString& path, int seconds) {
  const time_t t = time(nullptr) - seconds;
  const struct utimbuf times { t, t };
  ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

// A start and one save of what it loaded, as the window's exit makes it: the save follows the
// start-up's rule for the backup.
ModDatabase::Startup StartAndSave(const QString& path, const QByteArray& bytes) {
  const ModDatabase::Startup found = ModDatabase::StartupLoad(path, QDateTime::currentDateTime());
  EXPECT_TRUE(ModDatabase::SaveBytes(path, bytes, nullptr, found.Rule));
  return found;
}

}  // namespace

// Whatever sits in the database's place at start, only a regular file that held something and
// was read completely ever becomes the backup.
TEST(DatabaseStartup, OnlyACompleteFileEverBecomesTheBackup) {
  const QByteArray good = Bytes(18), next = Bytes(3, "next");
  enum class Kind { Empty, Fifo, LinkToZero, DanglingLink, Cut };
  const struct {
    const char* name;
    Kind kind;
  } cases[] = {
      {"empty file", Kind::Empty},
      {"fifo", Kind::Fifo},
      {"link to /dev/zero", Kind::LinkToZero},
      {"dangling link", Kind::DanglingLink},
      {"cut in half", Kind::Cut},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString path = dir.filePath("Database.db"), bak = path + ".bak";
    ASSERT_TRUE(WriteFile(bak, good));
    const QByteArray db = QFile::encodeName(path);
    switch (c.kind) {
      case Kind::Empty:
        ASSERT_TRUE(WriteFile(path, {}));
        break;
      case Kind::Fifo:
        ASSERT_EQ(::mkfifo(db.constData(), 0644), 0);
        break;
      case Kind::LinkToZero:
        ASSERT_EQ(::symlink("/dev/zero", db.constData()), 0);
        break;
      case Kind::DanglingLink:
        ASSERT_EQ(::symlink("/no/such/folder/Database.db", db.constData()), 0);
        break;
      case Kind::Cut:
        ASSERT_TRUE(WriteFile(path, good.left(good.size() / 2)));
        break;
    }
    // The start, and the saves of the session that follows it.
    const ModDatabase::Startup first = StartAndSave(path, next);
    EXPECT_EQ(first.Rule, ModDatabase::BackupRule::Keep);
    EXPECT_TRUE(first.HasBackup);
    ASSERT_TRUE(ModDatabase::SaveBytes(path, Bytes(2, "again"), nullptr, first.Rule));
    EXPECT_TRUE(IsRegular(bak));
    EXPECT_EQ(ReadAll(bak), good);
    EXPECT_TRUE(IsRegular(path));
    EXPECT_EQ(ReadAll(path), Bytes(2, "again"));
  }
}

// A cut file: the start says what it read and offers the last complete copy, which stays through
// every save until a start reads the file completely again; a missing file offers it the same.
TEST(DatabaseStartup, TheLastCompleteCopyStaysUntilALoadReadsWhole) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Database.db"), bak = path + ".bak";
  const QByteArray good = Bytes(18);
  ASSERT_TRUE(ModDatabase::SaveBytes(path, good));
  ASSERT_TRUE(ModDatabase::SaveBytes(path, good));
  ASSERT_EQ(ReadAll(bak), good);
  ASSERT_TRUE(WriteFile(path, good.left(good.size() / 2)));

  const ModDatabase::Startup cut = ModDatabase::StartupLoad(path);
  EXPECT_EQ(cut.State, Found::Damaged);
  const int read = ModDatabase::SongCount(cut.Loaded);
  EXPECT_GT(read, 0);
  EXPECT_LT(read, 18);
  EXPECT_EQ(ReadAll(cut.DamagedCopy), good.left(good.size() / 2));
  ASSERT_TRUE(cut.HasBackup);
  EXPECT_EQ(ModDatabase::Serialize(cut.Backup), good);
  const QByteArray partial = ModDatabase::Serialize(cut.Loaded);
  for (const QByteArray& saved : {Bytes(2, "changed"), partial})
    ASSERT_TRUE(ModDatabase::SaveBytes(path, saved, nullptr, cut.Rule));
  EXPECT_EQ(ReadAll(bak), good);

  // The next start reads what the last save wrote completely: from then on saves move on.
  const ModDatabase::Startup whole = ModDatabase::StartupLoad(path);
  EXPECT_EQ(whole.State, Found::Whole);
  EXPECT_EQ(whole.Rule, ModDatabase::BackupRule::Replace);
  ASSERT_TRUE(ModDatabase::SaveBytes(path, Bytes(1), nullptr, whole.Rule));
  EXPECT_EQ(ReadAll(bak), partial);

  ASSERT_TRUE(QFile::remove(path));
  const ModDatabase::Startup missing = ModDatabase::StartupLoad(path);
  EXPECT_EQ(missing.State, Found::Missing);
  EXPECT_TRUE(missing.HasBackup);
  EXPECT_EQ(missing.Rule, ModDatabase::BackupRule::Keep);
  EXPECT_EQ(ModDatabase::Serialize(missing.Backup), partial);

  // A first start with nothing there has nothing to say.
  QTemporaryDir fresh;
  const ModDatabase::Startup none = ModDatabase::StartupLoad(fresh.filePath("Database.db"));
  EXPECT_EQ(none.State, Found::Whole);
  EXPECT_EQ(none.Rule, ModDatabase::BackupRule::Replace);
}

// What saves that never finished leave: a complete one takes the place of a missing file, and
// every one older than the player goes.
TEST(DatabaseStartup, LeftoversAreUsedOrRemoved) {
  const QByteArray current = Bytes(4, "current"), newest = Bytes(5, "newest"), older = Bytes(6, "older");
  const struct {
    const char* name;
    bool dbThere;
    QByteArray expected;  // Database.db afterwards
  } cases[] = {
      {"the file is there", true, current},
      {"the file is missing", false, newest},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString path = dir.filePath("Database.db");
    if (c.dbThere) {
      ASSERT_TRUE(WriteFile(path, current));
    }
    const QString tmp = path + AtomicFile::kTempInfix;
    ASSERT_TRUE(WriteFile(tmp + "older", older));
    Age(tmp + "older", 300);
    ASSERT_TRUE(WriteFile(tmp + "newest", newest));
    Age(tmp + "newest", 200);
    ASSERT_TRUE(WriteFile(tmp + "partial", Bytes(9, "partial").left(100)));  // newer, but cut
    Age(tmp + "partial", 100);
    ASSERT_TRUE(WriteFile(tmp + "running", Bytes(2)));  // a save of this run
    const QDateTime started = QDateTime::currentDateTime().addSecs(-10);

    const ModDatabase::Startup found = ModDatabase::StartupLoad(path, started);
    EXPECT_EQ(found.State, Found::Whole);
    EXPECT_EQ(ReadAll(path), c.expected);
    EXPECT_EQ(ModDatabase::Serialize(found.Loaded), c.expected);
    EXPECT_EQ(Leftovers(dir.path()), QStringList{"Database.db.tmp-running"});
  }
}

namespace {

// What the file system under a save can do.
enum class Fs {
  Local,  // swaps two names in one step
  Nfs,    // cannot swap, has hard links
  Vfat,   // neither
};

// The calls of a save, each one a place where the process may be killed; on the file systems that
// cannot, Exchange and Link fail as they do there.
class KilledAtCall : public AtomicFile::Io {
 public:
  KilledAtCall(int killAt, Fs fs) : m_killAt(killAt), m_fs(fs) {}
  ssize_t Write(int fd, const void* data, size_t size) override {
    Step();
    return AtomicFile::Io::Write(fd, data, std::min<size_t>(size, 4096));
  }
  int Sync(int fd) override { return Step(), AtomicFile::Io::Sync(fd); }
  int Close(int fd) override { return Step(), AtomicFile::Io::Close(fd); }
  int Rename(const char* from, const char* to) override { return Step(), AtomicFile::Io::Rename(from, to); }
  int Exchange(const char* a, const char* b) override {
    Step();
    if (m_fs != Fs::Local) return errno = EINVAL, -1;
    return AtomicFile::Io::Exchange(a, b);
  }
  int Link(const char* from, const char* to) override {
    Step();
    if (m_fs == Fs::Vfat) return errno = EPERM, -1;
    return AtomicFile::Io::Link(from, to);
  }

 private:
  void Step() {
    if (m_calls++ == m_killAt) ::raise(SIGKILL);
  }
  int m_killAt;
  Fs m_fs;
  int m_calls = 0;
};

// Kills a save in a child at each of its calls in turn; after each kill a start must find the
// old or the new playlists whole, the last complete copy whole, and nothing left over.
void KillAtEveryStep(const QString& folder, const std::function<AtomicFile::Io*(int)>& io) {
  const QString path = folder + "/Database.db", bak = path + ".bak";
  const QByteArray older = Bytes(30, "older"), old = Bytes(40, "old"), next = Bytes(50, "new");
  int kills = 0;
  for (int at = 0;; ++at) {
    SCOPED_TRACE(at);
    QFile::remove(bak);
    QFile::remove(path);
    ASSERT_TRUE(WriteFile(bak, older));
    ASSERT_TRUE(WriteFile(path, old));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(ModDatabase::SaveBytes(path, next, io(at)) ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!killed) {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    const ModDatabase::Startup found =
        ModDatabase::StartupLoad(path, QDateTime::currentDateTime().addSecs(1));
    EXPECT_EQ(found.State, Found::Whole);
    const QByteArray now = ModDatabase::Serialize(found.Loaded);
    EXPECT_TRUE(now == old || now == next) << now.size() << " bytes";
    const QByteArray kept = ReadAll(bak);
    EXPECT_TRUE(kept == older || kept == old) << kept.size() << " bytes";
    EXPECT_EQ(Leftovers(folder), QStringList{});
    if (!killed) {
      EXPECT_EQ(ReadAll(path), next);
      EXPECT_EQ(kept, old);
      break;
    }
    ++kills;
  }
  EXPECT_GT(kills, 5);
}

}  // namespace

// The seam plays the file systems that cannot swap two names, where the old file is kept by a
// second name or a copy before one rename puts the new one in its place.
TEST(DatabaseStartup, ASaveKilledAtAnyStepLosesNothingOnAnyFileSystem) {
  for (Fs fs : {Fs::Local, Fs::Nfs, Fs::Vfat}) {
    SCOPED_TRACE(int(fs));
    QTemporaryDir dir;
    std::unique_ptr<KilledAtCall> io;
    KillAtEveryStep(dir.path(), [&](int at) {
      io = std::make_unique<KilledAtCall>(at, fs);
      return io.get();
    });
  }
}

namespace {

// A vfat image mounted through a loop device, when the tools and the permission are there.
class VfatImage {
 public:
  explicit VfatImage(const QString& base) : m_mount(base + "/mnt") {
    const QString mkfs = QStandardPaths::findExecutable("mkfs.vfat", {"/usr/sbin", "/sbin"});
    if (mkfs.isEmpty()) {
      m_why = "mkfs.vfat is not installed";
      return;
    }
    const QString image = base + "/fat.img";
    QFile f(image);
    if (!f.open(QIODevice::WriteOnly) || !f.resize(8 << 20)) {
      m_why = "no room for an image";
      return;
    }
    f.close();
    if (Run(mkfs, {image}) != 0) {
      m_why = "mkfs.vfat failed";
      return;
    }
    QDir().mkpath(m_mount);
    if (Run("mount", {"-o", "loop", "-t", "vfat", image, m_mount}) != 0) {
      m_why = "no loop mount of vfat here";
      return;
    }
    m_mounted = true;
  }
  ~VfatImage() {
    if (m_mounted) ::umount2(QFile::encodeName(m_mount).constData(), MNT_DETACH);
  }
  VfatImage(const VfatImage&) = delete;
  VfatImage& operator=(const VfatImage&) = delete;
  bool Mounted() const { return m_mounted; }
  static int Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }
  QString Why() const { return m_why; }
  QString Folder() const { return m_mount; }

 private:
  QString m_mount, m_why;
  bool m_mounted = false;
};

}  // namespace

TEST(DatabaseStartup, ASaveOnARealVfatKilledAtAnyStepLosesNothing) {
  QTemporaryDir base;
  VfatImage fat(base.path());
  if (!fat.Mounted()) GTEST_SKIP() << fat.Why().toStdString();
  // Every call goes to the file system itself.
  std::unique_ptr<KilledAtCall> io;
  KillAtEveryStep(fat.Folder(), [&](int at) {
    io = std::make_unique<KilledAtCall>(at, Fs::Local);
    return io.get();
  });
}

// A damaged file never grows playlists out of what is not one: whatever the cut, what loads is
// the file's first playlists, each with the first of its songs; random bytes load nothing.
TEST(DatabaseStartup, DamageNeverMakesJunkPlaylists) {
  const auto a = Page("first", 12), b = Page("second", 7), c = Page("third", 9);
  const std::vector<const PlaylistPage*> pages{a.get(), b.get(), c.get()};
  const QByteArray good = ModDatabase::Serialize(pages, 2);
  for (qsizetype cut = 0; cut < good.size(); ++cut) {
    const ModDatabase::Contents got = ModDatabase::Parse(good.left(cut), {});
    ASSERT_LE(got.Playlists.size(), pages.size()) << cut;
    for (size_t p = 0; p < got.Playlists.size(); ++p) {
      ASSERT_EQ(got.Playlists[p].Title, pages[p]->Title) << cut;
      const auto& items = got.Playlists[p].Items;
      ASSERT_LE(items.size(), size_t(pages[p]->List.P_Full_Count())) << cut;
      for (size_t i = 0; i < items.size(); ++i)
        ASSERT_EQ(items[i]->File, pages[p]->List.P_Full_Item(int(i))->File) << cut;
    }
  }
  QRandomGenerator random(7);
  for (int round = 0; round < 200; ++round) {
    QByteArray junk(1 + random.bounded(70000), Qt::Uninitialized);
    for (char& ch : junk) ch = char(random.bounded(256));
    EXPECT_EQ(ModDatabase::Parse(junk, {}).Playlists.size(), 0u) << round;
  }
}

// The newest five damaged copies count only the names the player gives them.
TEST(DatabaseStartup, OnlyThePlayersDamagedNamesCountTowardsTheFive) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Database.db");
  const QStringList others = {"Database.db.damaged-README.txt", "Database.db.damaged-2020",
                              "Database.db.damaged-x"};
  for (const QString& name : others) ASSERT_TRUE(WriteFile(dir.filePath(name), "mine"));
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(WriteFile(QString("%1.damaged-2020010%2-000000").arg(path).arg(i + 1), "old"));
  ASSERT_TRUE(WriteFile(path, "xy"));
  const QString kept = ModDatabase::KeepDamaged(path);
  ASSERT_FALSE(kept.isEmpty());
  QStringList left = QDir(dir.path()).entryList({"Database.db.damaged-*"}, QDir::Files, QDir::Name);
  for (const QString& name : others) EXPECT_TRUE(left.removeOne(name)) << name.toStdString();
  ASSERT_EQ(left.size(), 5);
  EXPECT_EQ(left.first(), "Database.db.damaged-20200102-000000");
  EXPECT_EQ(left.last(), QFileInfo(kept).fileName());
}
