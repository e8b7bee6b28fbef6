#pragma once
// The picture of a song as a file the desktop can show: the folder picture itself, or the
// embedded picture written once as PNG into a cache folder (named by its contents, so a picture
// shared by a whole album is written once).

#include <QString>

#include "platform/AtomicFile.h"

class FolderPictureCache;

class ArtCache {
 public:
  // `folder`: where embedded pictures go (created with mode 0700 on first use).
  // `io`: the system calls the pictures are written with (null: the real ones).
  // `folders`: asked for folder pictures, shared with the window (null: each folder is listed).
  explicit ArtCache(const QString& folder, AtomicFile::Io* io = nullptr,
                    FolderPictureCache* folders = nullptr);

  // The picture file for the song; empty when it has none or it cannot be written (then nothing
  // is left in the cache that a later run could take for the picture).
  QString PicturePath(const QString& songFile);
  // The same as a file URI; empty when none.
  QString PictureUri(const QString& songFile);

  // The longest side of a written picture: enough for any now-playing view.
  static constexpr int MaxSide = 512;

 private:
  QString m_folder;
  AtomicFile::Io* m_io;
  FolderPictureCache* m_folders;
  QString m_lastSong, m_lastPath;  // the playing song is asked for by several viewers in turn
};
