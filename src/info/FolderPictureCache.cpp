#include "info/FolderPictureCache.h"

#include <sys/stat.h>

#include <QFile>

#include "info/modAlbumArt.h"
#include "platform/RawName.h"
#include "platform/RegularFile.h"
#include "storage/ModFileFind.h"

bool FolderPictureCache::Stamp::operator==(const Stamp& o) const {
  return device == o.device && inode == o.inode && modified.tv_sec == o.modified.tv_sec &&
         modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
         changed.tv_nsec == o.changed.tv_nsec;
}

QString FolderPictureCache::Find(const QString& songFile) {
  const QString folder = ModFileFind::FolderOf(songFile);
  struct stat st {};
  if (folder.isEmpty() || ::stat(RawName::ToBytes(folder).constData(), &st) != 0)
    return modAlbumArt::FindFolderPicture(songFile);
  const Stamp stamp{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
  {
    std::lock_guard lock(m_mutex);
    // The picture itself is looked at again: a link to it may have lost its target.
    if (m_kept && folder == m_folder && stamp == m_stamp &&
        (m_picture.isEmpty() || RegularFile::Exists(m_picture)))
      return m_picture;
  }
  bool namesAlone = true;
  const QString picture = modAlbumArt::FindFolderPicture(songFile, &namesAlone);
  const std::time_t settled = std::time(nullptr) - m_settle;
  std::lock_guard lock(m_mutex);
  m_kept = namesAlone && st.st_mtim.tv_sec < settled && st.st_ctim.tv_sec < settled;
  m_folder = folder;
  m_picture = picture;
  m_stamp = stamp;
  return picture;
}
