#pragma once
// The user's own lyric shifts (延遲半秒, 提前半秒), kept per song across song changes and restarts
// in a small file of the player's data folder; the song's own files are never written. The tracks
// of a CUE image are songs of their own, each kept under its file and its start.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>

class LyricShifts {
 public:
  // The file's name in the data folder.
  static constexpr char kFileName[] = "LyricShifts.txt";
  // Beyond this many songs the file stops growing: the oldest shift goes first.
  static constexpr int kMaxSongs = 5000;
  // CD audio (44.1 kHz, 16-bit stereo) as a CUE sheet counts it: 75 frames a second.
  static constexpr std::uint64_t kBytesPerCueFrame = 2352;

  // Reads `path` (a missing or damaged file holds no shifts).
  explicit LyricShifts(QString path);

  // The track of a CUE image that starts at `startByte` of its file, as the sheet's INDEX writes
  // it (mm:ss:ff).
  static QString CueTrack(std::uint64_t startByte);
  // What the file keys a song by: its path, and for a CUE track a tab and the track.
  static QString Key(const QString& song, const QString& track);

  // Seconds added to the play position for `song` (for its `track` when it is one of a CUE image's),
  // 0 when it has none. A track without a shift of its own has its file's, kept before tracks had
  // their own.
  double ShiftOf(const QString& song, const QString& track = QString()) const;
  // Keeps `seconds` for `song` or its `track` (0 forgets it) and writes the file; false when the
  // write failed.
  bool SetShift(const QString& song, double seconds, const QString& track = QString());

  // The file's text: one "seconds<TAB>key" a line, UTF-8. Lines that do not read are skipped; a 0
  // is kept for a track only (it stands against its file's shift).
  static QHash<QString, double> Parse(const QByteArray& bytes, QStringList* order = nullptr);
  // `order`: the keys of `shifts`, oldest first.
  static QByteArray Serialise(const QHash<QString, double>& shifts, const QStringList& order);

 private:
  QString m_path;
  QHash<QString, double> m_shifts;
  QStringList m_order;  // oldest first
};
