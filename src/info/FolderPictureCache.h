#pragma once
// The folder picture of the folder last asked about, kept while that folder is unchanged: the
// window and the desktop's player each look for the playing song's picture, and listing a folder
// of thousands of songs takes milliseconds of the window thread at every song change. An answer
// is kept only when the folder's names alone decided it (no name was turned down for being a
// link to nothing or a special file) and the folder's time stamps are old enough that any later
// change of its names shows in them.

#include <sys/types.h>

#include <QString>
#include <ctime>
#include <mutex>

class FolderPictureCache {
 public:
  // A folder changed less than this long ago is listed again at every look (a file system may
  // keep its time stamps in whole seconds, or in two).
  static constexpr int kSettleSeconds = 3;
  explicit FolderPictureCache(int settleSeconds = kSettleSeconds) : m_settle(settleSeconds) {}

  // What modAlbumArt::FindFolderPicture finds for the song.
  QString Find(const QString& songFile);

 private:
  struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{}, changed{};
    bool operator==(const Stamp& o) const;
  };

  const int m_settle;
  std::mutex m_mutex;
  bool m_kept = false;
  QString m_folder, m_picture;
  Stamp m_stamp;
};
