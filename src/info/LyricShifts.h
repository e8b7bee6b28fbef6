#pragma once
// The user's own lyric shifts (延遲半秒, 提前半秒), kept per song across song changes and restarts
// in a small file of the player's data folder; the song's own files are never written.

#include <QByteArray>
#include <QHash>
#include <QString>

class LyricShifts {
 public:
  // The file's name in the data folder.
  static constexpr char kFileName[] = "LyricShifts.txt";
  // Beyond this many songs the file stops growing: the oldest shift goes first.
  static constexpr int kMaxSongs = 5000;

  // Reads `path` (a missing or damaged file holds no shifts).
  explicit LyricShifts(QString path);

  // Seconds added to the play position for `song`, 0 when it has none.
  double ShiftOf(const QString& song) const;
  // Keeps `seconds` for `song` (0 forgets it) and writes the file; false when the write failed.
  bool SetShift(const QString& song, double seconds);

  // The file's text: one "seconds<TAB>song" a line, UTF-8. Lines that do not read are skipped.
  static QHash<QString, double> Parse(const QByteArray& bytes, QStringList* order = nullptr);
  // `order`: the songs of `shifts`, oldest first.
  static QByteArray Serialise(const QHash<QString, double>& shifts, const QStringList& order);

 private:
  QString m_path;
  QHash<QString, double> m_shifts;
  QStringList m_order;  // oldest first
};
