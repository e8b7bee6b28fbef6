#pragma once
// The process's resident memory, for the benchmarks that report bytes per song.

#include <unistd.h>

#include <QFile>
#include <QList>

// In kB, from /proc/self/statm; 0 where that cannot be read.
inline long ResidentKb() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> parts = f.readAll().split(' ');
  return parts.size() > 1 ? parts[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}
