#include "info/LoudnessStore.h"

#include <sys/stat.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "audio/LoudnessMeter.h"
#include "platform/AtomicFile.h"

namespace {
// Beyond this a store file is not one the player wrote.
constexpr qint64 kMaxFileBytes = 64 << 20;
constexpr int kFormatVersion = 1;
constexpr double kMaxExactSize = 9007199254740992.0;  // 2^53

// JSON has no infinity: a silent song's loudness is written as null.
QJsonValue Number(double v) { return std::isfinite(v) ? QJsonValue(v) : QJsonValue(); }
std::optional<double> NumberOf(const QJsonValue& v) {
  if (!v.isDouble()) return std::nullopt;
  const double d = v.toDouble();
  return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}
}  // namespace

LoudnessStore::LoudnessStore(QString filePath) : m_file(std::move(filePath)) {}

std::optional<LoudnessStore::Stamp> LoudnessStore::StampOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return Stamp{std::int64_t(st.st_size), std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

void LoudnessStore::Load() {
  m_entries.clear();
  if (m_file.isEmpty()) return;
  QFile f(m_file);
  if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxFileBytes) return;
  Parse(f.readAll());
}

bool LoudnessStore::Save() const {
  if (m_file.isEmpty()) return true;
  AtomicFile file(m_file);
  file.SetMode(AtomicFile::kDataMode);
  return file.Write(Serialise());
}

bool LoudnessStore::Put(const QString& path, const Entry& entry) {
  const std::optional<Stamp> stamp = StampOf(path);
  if (!stamp) return false;
  m_entries.insert(path, Stored{*stamp, entry});
  return true;
}

std::optional<LoudnessStore::Entry> LoudnessStore::Find(const QString& path) const {
  auto it = m_entries.constFind(path);
  if (it == m_entries.constEnd()) return std::nullopt;
  const std::optional<Stamp> now = StampOf(path);
  if (!now || !(*now == it->stamp)) return std::nullopt;
  return it->entry;
}

void LoudnessStore::FillGains(const QString& path, ReplayGain::Values& v) const {
  if (v.trackGain && v.albumGain) return;
  const std::optional<Entry> e = Find(path);
  if (!e) return;
  if (!v.trackGain) {
    v.trackGain = LoudnessMeter::GainOf(e->lufs);
    if (e->truePeak > 0) v.trackPeak = e->truePeak;
  }
  if (!v.albumGain && e->albumLufs) {
    v.albumGain = LoudnessMeter::GainOf(*e->albumLufs);
    if (e->albumPeak && *e->albumPeak > 0) v.albumPeak = *e->albumPeak;
  }
}

QByteArray LoudnessStore::Serialise() const {
  QJsonArray songs;
  // By path, so that the same store always writes the same file.
  QStringList paths = m_entries.keys();
  paths.sort();
  for (const QString& path : paths) {
    const auto it = m_entries.constFind(path);
    QJsonObject o{{"path", it.key()},
                  {"size", qint64(it->stamp.size)},
                  {"mtime_ns", QString::number(it->stamp.mtimeNs)},
                  {"lufs", Number(it->entry.lufs)},
                  {"true_peak", Number(it->entry.truePeak)}};
    if (it->entry.albumLufs) o.insert("album_lufs", Number(*it->entry.albumLufs));
    if (it->entry.albumPeak) o.insert("album_peak", Number(*it->entry.albumPeak));
    songs.append(o);
  }
  return QJsonDocument(QJsonObject{{"version", kFormatVersion}, {"songs", songs}})
      .toJson(QJsonDocument::Compact);
}

void LoudnessStore::Parse(const QByteArray& text) {
  m_entries.clear();
  const QJsonDocument doc = QJsonDocument::fromJson(text);
  if (!doc.isObject() || doc.object().value("version").toInt() != kFormatVersion) return;
  for (const QJsonValue& v : doc.object().value("songs").toArray()) {
    const QJsonObject o = v.toObject();
    const QString path = o.value("path").toString();
    bool ok = false;
    const std::int64_t mtime = o.value("mtime_ns").toString().toLongLong(&ok);
    const std::optional<double> size = NumberOf(o.value("size"));
    // A size is a whole number that a JSON number holds exactly.
    if (path.isEmpty() || !ok || !size || !(*size >= 0 && *size <= kMaxExactSize) ||
        *size != std::floor(*size))
      continue;
    Stored s;
    s.stamp = Stamp{std::int64_t(*size), mtime};
    // A song too quiet to measure has no loudness: it plays at the preamp as an untagged one.
    s.entry.lufs = NumberOf(o.value("lufs")).value_or(-HUGE_VAL);
    s.entry.truePeak = NumberOf(o.value("true_peak")).value_or(0.0);
    s.entry.albumLufs = NumberOf(o.value("album_lufs"));
    s.entry.albumPeak = NumberOf(o.value("album_peak"));
    m_entries.insert(path, s);
  }
}
