#pragma once
// A small file of the player's own beside the database (the play-next queues, the followed
// folders): read whole, and replaced atomically, or removed when it has nothing to hold.

#include <QByteArray>
#include <QString>

class SideFile {
 public:
  // More than this is not a file the player wrote.
  static constexpr qint64 kLimit = 64 * 1024 * 1024;

  // The bytes; empty when there is no such regular file (or one too large).
  static QByteArray Read(const QString& path);
  // Empty bytes remove the file. False when the file could not be written (the old one stays).
  static bool Write(const QString& path, const QByteArray& bytes);
};
