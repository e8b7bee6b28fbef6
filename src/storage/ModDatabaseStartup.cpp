// The start-up's side of the database: what a save interrupted at any step left behind, a file
// that is damaged or gone, and the last complete copy to go back to.

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "storage/ModDatabase.h"

namespace ModDatabase {

namespace {

bool Lstat(const QString& path, struct stat& st) {
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool HoldsSomething(const QString& path) {
  struct stat st {};
  return Lstat(path, st) && S_ISREG(st.st_mode) && st.st_size > 0;
}

QDateTime Modified(const struct stat& st) {
  return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
}

// The temporary files of saves that never finished: the newest that reads completely takes the
// place of a missing file (a save on a file system without an atomic exchange that stopped at its
// last step), and all of them go. Those of a save running now are newer than this process.
void SettleLeftovers(const QString& target, const QDateTime& startedAt) {
  const QFileInfo info(target);
  const QDir dir = info.absoluteDir();
  const QString prefix = info.fileName() + QLatin1String(AtomicFile::kTempInfix);
  struct stat st {};
  const bool missing = !Lstat(target, st);
  QStringList leftovers;
  QString best;
  QDateTime bestTime;
  for (const QString& name : dir.entryList(
           {prefix + u'*'}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    const QString full = dir.filePath(name);
    if (!Lstat(full, st) || S_ISDIR(st.st_mode) || Modified(st) >= startedAt) continue;
    leftovers << full;
    if (!missing || !S_ISREG(st.st_mode) || st.st_size == 0 || (best.size() && Modified(st) <= bestTime))
      continue;
    const Contents c = Load(full, true);
    if (c.Complete && c.FileSize == st.st_size) {
      best = full;
      bestTime = Modified(st);
    }
  }
  if (!best.isEmpty() &&
      ::rename(QFile::encodeName(best).constData(), QFile::encodeName(target).constData()) == 0)
    leftovers.removeOne(best);
  for (const QString& f : leftovers) ::unlink(QFile::encodeName(f).constData());
}

}  // namespace

int SongCount(const Contents& contents) {
  int n = 0;
  for (const Playlist& pl : contents.Playlists) n += int(pl.Items.size());
  return n;
}

QDateTime ProcessStart() {
  // Field 22 of /proc/self/stat: the start in clock ticks after the boot, which /proc/stat's
  // btime gives in seconds since the epoch.
  QFile self(QStringLiteral("/proc/self/stat")), system(QStringLiteral("/proc/stat"));
  if (!self.open(QIODevice::ReadOnly) || !system.open(QIODevice::ReadOnly))
    return QDateTime::currentDateTime();
  const QByteArray stat = self.readAll();
  const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
  qint64 boot = -1;
  for (const QByteArray& line : system.readAll().split('\n'))
    if (line.startsWith("btime ")) boot = line.mid(6).trimmed().toLongLong();
  bool ok = false;
  const qint64 ticks = fields.size() > 19 ? fields[19].toLongLong(&ok) : 0;
  const long hz = ::sysconf(_SC_CLK_TCK);
  if (!ok || boot < 0 || hz <= 0) return QDateTime::currentDateTime();
  return QDateTime::fromMSecsSinceEpoch(boot * 1000 + ticks * 1000 / hz);
}

Startup StartupLoad(const QString& path, const QDateTime& startedAt) {
  Startup s;
  const QString target = AtomicFile::Target(path);
  SettleLeftovers(target, startedAt);
  struct stat st {};
  const bool there = Lstat(target, st) && S_ISREG(st.st_mode);
  if (there && st.st_size > 0) {
    s.Loaded = Load(target);
    if (s.Loaded.Complete) return s;
    s.DamagedCopy = KeepDamaged(target);
    s.State = Startup::Found::Damaged;
  } else if (there) {
    s.State = Startup::Found::Damaged;  // no save ever writes an empty file
  }
  const QString backup = target + kBackupSuffix;
  if (Lstat(backup, st)) s.Rule = BackupRule::Keep;
  if (HoldsSomething(backup)) {
    Contents b = Load(backup);
    if (b.Complete && SongCount(b) > 0) {
      s.HasBackup = true;
      s.Backup = std::move(b);
      if (s.State == Startup::Found::Whole) s.State = Startup::Found::Missing;
    }
  }
  if (s.State == Startup::Found::Damaged) s.Rule = BackupRule::Keep;
  return s;
}

}  // namespace ModDatabase
