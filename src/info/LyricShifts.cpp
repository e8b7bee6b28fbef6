#include "info/LyricShifts.h"

#include <QFile>
#include <cmath>

#include "platform/AtomicFile.h"

namespace {
// Larger shifts are no lyrics timing anyone meant; such a line is taken as damage.
constexpr double kMaxShiftSeconds = 24 * 3600.0;
}  // namespace

LyricShifts::LyricShifts(QString path) : m_path(std::move(path)) {
  QFile f(m_path);
  if (f.open(QIODevice::ReadOnly)) m_shifts = Parse(f.readAll(), &m_order);
}

QHash<QString, double> LyricShifts::Parse(const QByteArray& bytes, QStringList* order) {
  QHash<QString, double> out;
  QStringList seen;
  for (const QByteArray& raw : bytes.split('\n')) {
    const qsizetype tab = raw.indexOf('\t');
    if (tab <= 0) continue;
    bool ok = false;
    const double s = raw.left(tab).toDouble(&ok);
    const QString song = QString::fromUtf8(raw.mid(tab + 1));
    if (!ok || !std::isfinite(s) || std::abs(s) > kMaxShiftSeconds || s == 0 || song.isEmpty()) continue;
    if (!out.contains(song)) seen << song;
    out.insert(song, s);
  }
  while (seen.size() > kMaxSongs) out.remove(seen.takeFirst());
  if (order) *order = seen;
  return out;
}

QByteArray LyricShifts::Serialise(const QHash<QString, double>& shifts, const QStringList& order) {
  QByteArray out;
  for (const QString& song : order) {
    // A name with a line break could not be read back as one line.
    if (song.contains(u'\n') || !shifts.contains(song)) continue;
    out += QByteArray::number(shifts.value(song), 'g', 17) + '\t' + song.toUtf8() + '\n';
  }
  return out;
}

double LyricShifts::ShiftOf(const QString& song) const { return m_shifts.value(song, 0.0); }

bool LyricShifts::SetShift(const QString& song, double seconds) {
  if (song.isEmpty() || !std::isfinite(seconds)) return false;
  const bool had = m_shifts.contains(song);
  if (seconds == 0 && !had) return true;
  m_order.removeOne(song);
  if (seconds == 0) {
    m_shifts.remove(song);
  } else {
    m_shifts.insert(song, seconds);
    m_order << song;
    while (m_order.size() > kMaxSongs) m_shifts.remove(m_order.takeFirst());
  }
  AtomicFile file(m_path);
  file.SetMode(AtomicFile::kDataMode);
  return file.Write(Serialise(m_shifts, m_order));
}
