#include "info/LyricShifts.h"

#include <QFile>
#include <cmath>

#include "platform/AtomicFile.h"

namespace {
// Larger shifts are no lyrics timing anyone meant; such a line is taken as damage.
constexpr double kMaxShiftSeconds = 24 * 3600.0;
constexpr std::uint64_t kCueFramesPerSecond = 75;

// A key that ends in a tab and a CUE time (digits, and two digits twice, after colons) names a
// track of its file.
bool IsTrackKey(const QString& key) {
  const qsizetype tab = key.lastIndexOf(u'\t');
  if (tab < 0) return false;
  const QStringView time = QStringView(key).mid(tab + 1);
  const qsizetype colon = time.indexOf(u':');
  if (colon < 1 || time.size() != colon + 6 || time[colon + 3] != u':') return false;
  for (qsizetype i = 0; i < time.size(); ++i)
    if (i != colon && i != colon + 3 && (time[i] < u'0' || time[i] > u'9')) return false;
  return true;
}
}  // namespace

LyricShifts::LyricShifts(QString path) : m_path(std::move(path)) {
  QFile f(m_path);
  if (f.open(QIODevice::ReadOnly)) m_shifts = Parse(f.readAll(), &m_order);
}

QString LyricShifts::CueTrack(std::uint64_t startByte) {
  const std::uint64_t frames = startByte / kBytesPerCueFrame;
  const std::uint64_t seconds = frames / kCueFramesPerSecond;
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'))
      .arg(frames % kCueFramesPerSecond, 2, 10, QLatin1Char('0'));
}

QString LyricShifts::Key(const QString& song, const QString& track) {
  return track.isEmpty() ? song : song + u'\t' + track;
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
    if (!ok || !std::isfinite(s) || std::abs(s) > kMaxShiftSeconds || song.isEmpty()) continue;
    if (s == 0 && !IsTrackKey(song)) continue;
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

double LyricShifts::ShiftOf(const QString& song, const QString& track) const {
  const auto own = m_shifts.constFind(Key(song, track));
  if (own != m_shifts.cend()) return *own;
  return track.isEmpty() ? 0.0 : m_shifts.value(song, 0.0);
}

bool LyricShifts::SetShift(const QString& song, double seconds, const QString& track) {
  if (song.isEmpty() || !std::isfinite(seconds)) return false;
  const QString key = Key(song, track);
  // A track set back to 0 keeps a 0 of its own while its file has a shift it would fall back on.
  const bool keepZero = !track.isEmpty() && m_shifts.value(song, 0.0) != 0;
  const bool had = m_shifts.contains(key);
  if (seconds == 0 && !keepZero && !had) return true;
  m_order.removeOne(key);
  if (seconds == 0 && !keepZero) {
    m_shifts.remove(key);
  } else {
    m_shifts.insert(key, seconds);
    m_order << key;
    while (m_order.size() > kMaxSongs) m_shifts.remove(m_order.takeFirst());
  }
  AtomicFile file(m_path);
  file.SetMode(AtomicFile::kDataMode);
  return file.Write(Serialise(m_shifts, m_order));
}
