#pragma once
// The loudness the player measured, by song, kept in a file of its own in the data folder so that
// ReplayGain can play songs whose tags carry no gain. An entry holds for the file as it was
// measured: a song whose size or modification time changed since is measured no more.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <optional>

#include "audio/ReplayGain.h"

class LoudnessStore {
 public:
  static constexpr char kFileName[] = "Loudness.json";

  struct Entry {
    double lufs = 0, truePeak = 0;  // the song's integrated loudness and linear true peak
    std::optional<double> albumLufs, albumPeak;
  };

  // `filePath`: the store's file; empty keeps the store in memory only.
  explicit LoudnessStore(QString filePath = QString());

  // Reads the file; a missing or damaged one leaves the store empty.
  void Load();
  // Writes the file atomically; false when that failed.
  bool Save() const;

  // Keeps `entry` for the file at `path` as it is now on disk (its size and time); false when the
  // file is not there.
  bool Put(const QString& path, const Entry& entry);
  // The entry of `path` when it still describes the file on disk.
  std::optional<Entry> Find(const QString& path) const;
  // Fills from the entry of `path` the gains and peaks that `values` (from the tags) lack.
  void FillGains(const QString& path, ReplayGain::Values& values) const;
  int Count() const { return int(m_entries.size()); }
  QString FilePath() const { return m_file; }

  // The file's text and back: for the store's own file and for fuzzing.
  QByteArray Serialise() const;
  void Parse(const QByteArray& text);

 private:
  struct Stamp {
    std::int64_t size = -1, mtimeNs = 0;
    bool operator==(const Stamp&) const = default;
  };
  struct Stored {
    Stamp stamp;
    Entry entry;
  };
  static std::optional<Stamp> StampOf(const QString& path);

  QString m_file;
  QHash<QString, Stored> m_entries;
};
