#pragma once
// Opens a file for reading only when it is a regular file. A FIFO, device or socket where a song,
// picture, lyrics file or playlist is expected counts as missing: opening a FIFO would wait for a
// writer forever, and a device can be read without end. The test is made on the opened descriptor
// (opened without blocking), so that the name cannot change between the test and the reading.

#include <QByteArray>
#include <QString>

class QFile;

class RegularFile {
 public:
  // Lyrics, playlists and cue sheets are small text files; one beyond this is not what it claims.
  static constexpr qint64 kTextLimit = 16 * 1024 * 1024;

  explicit RegularFile(const QString& path);
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  bool IsOpen() const { return m_fd >= 0; }
  int Descriptor() const { return m_fd; }
  qint64 Size() const { return m_size; }
  // Hands the descriptor over to `file` (which then closes it); false when there is none.
  bool OpenInto(QFile& file);
  // Hands the descriptor over to the caller.
  int Release();

  // A regular file is there (symbolic links followed); nothing is opened.
  static bool Exists(const QString& path);
  // The size of what `path` names (links followed), 0 when nothing is there.
  static qint64 FileSize(const QString& path);
  // The whole file, or nothing when it is not a regular file or is larger than `limit` bytes.
  static QByteArray ReadAll(const QString& path, qint64 limit, bool* ok = nullptr);

 private:
  int m_fd = -1;
  qint64 m_size = 0;
};
