#pragma once
// The song fields a user edits (title, artist, album, album artist, track, year, genre, composer,
// lyrics), read from and written into a file's own tag family: ID3v2 for MP3 (version 2.4 in
// UTF-8, or 2.3 in UTF-16 where the file had 2.3), Vorbis comments (FLAC, Ogg, Opus), MP4 items,
// APE (Monkey's Audio, WavPack). Written through SafeTagWrite; every other field stays.

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "platform/AtomicFile.h"

class TagEditor {
 public:
  enum Key { Title, Artist, Album, AlbumArtist, Track, Year, Genre, Composer, Lyrics, KeyCount };
  // The names of the keys on the command line ("albumartist"), in Key order.
  static const std::array<const char*, KeyCount>& KeyNames();
  static std::optional<Key> KeyNamed(const QString& name);

  // One value per key; a key without a value is left alone, an empty value clears the field.
  using Values = std::array<std::optional<QString>, KeyCount>;

  // What the file holds for each key (empty text for a missing field); nothing when TagLib does
  // not know the file.
  static std::optional<std::array<QString, KeyCount>> Read(const QString& path);

  explicit TagEditor(AtomicFile::Io* io = nullptr) : m_io(io) {}
  bool Write(const QString& path, const Values& values);
  QString Error() const { return m_error; }
  bool ReadOnly() const { return m_readOnly; }

 private:
  AtomicFile::Io* m_io;
  QString m_error;
  bool m_readOnly = false;
};
