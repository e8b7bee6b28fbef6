#include "storage/SongFileCheck.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <cstring>

#include "platform/RawName.h"
#include "platform/RegularFile.h"
#include "storage/ModFileFind.h"

SongFileCheck::~SongFileCheck() { Close(); }

bool SongFileCheck::Keep(const clsItem& song) {
  CompactText folder;
  const char* name = nullptr;
  qsizetype nameBytes = 0;
  if (!song.File.FolderAndName(folder, name, nameBytes)) return Keep(QString(song.File));
  if (!folder.SameHandle(m_folder)) Open(folder);
  // A name the kernel would refuse as a whole path, or one that a NUL would cut, goes the long
  // way, so that it is judged exactly as its whole path is.
  if (m_fd < 0 || m_folderBytes + nameBytes >= PATH_MAX || std::memchr(name, 0, size_t(nameBytes)))
    return Keep(QString(song.File));
  // A name held with raw bytes (RawName) holds the UTF-8 of U+EF80..U+EFFF, which starts 0xEE.
  if (std::memchr(name, 0xEE, size_t(nameBytes))) {
    m_name = RawName::ToBytes(QString::fromUtf8(name, nameBytes));
  } else {
    m_name.resize(nameBytes);
    std::memcpy(m_name.data(), name, size_t(nameBytes));
  }
  struct stat st {};
  if (::fstatat(m_fd, m_name.constData(), &st, 0) == 0) return S_ISREG(st.st_mode);
  return false;  // the folder is there: it was opened as one
}

bool SongFileCheck::Keep(const QString& file) {
  if (RegularFile::Exists(file)) return true;
  return !ModFileFind::IsFolder(QFileInfo(file).path());
}

void SongFileCheck::Open(const CompactText& folder) {
  Close();
  m_folder = folder;
  const QByteArray bytes = RawName::ToBytes(QString(folder));
  m_folderBytes = bytes.size();
  if (m_folderBytes < PATH_MAX && !bytes.contains('\0'))
    m_fd = ::open(bytes.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

void SongFileCheck::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}
