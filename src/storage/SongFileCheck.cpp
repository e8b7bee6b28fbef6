#include "storage/SongFileCheck.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <algorithm>
#include <cstddef>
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
  // The first song of a folder is looked up alone: a folder the database holds one song of is
  // not worth reading whole.
  if (++m_looked > 1 && (m_listed || List()) &&
      Listed(std::string_view(m_name.constData(), size_t(m_name.size()))))
    return true;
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
  if (m_folderBytes >= PATH_MAX || bytes.contains('\0')) return;
  m_fd = ::open(bytes.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  m_readable = m_fd >= 0;
  // A folder that may be passed through but not read still has its files looked up one by one.
  if (!m_readable) m_fd = ::open(bytes.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

void SongFileCheck::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_readable = m_listed = false;
  m_looked = 0;
}

bool SongFileCheck::List() {
  if (!m_readable) return false;
  m_readable = false;  // read once, whatever comes of it
  // A folder whose own size is far past what one read takes is not read at all: the first read
  // of a large hashed folder costs as much as looking up its songs, and each worker would pay it.
  // The size only chooses the way; both judge every song alike.
  struct stat st {};
  if (::fstat(m_fd, &st) == 0 && st.st_size > kLargeFolderBytes) return false;
  m_names.clear();
  m_index.clear();
  // One read gives a folder of an album or a few; a folder that needs more is mostly not the
  // database's, and each worker of a load would read it whole again: its songs are looked up.
  alignas(dirent64) char buffer[kListBytes];
  const ssize_t got = ::getdents64(m_fd, buffer, sizeof buffer);
  if (got <= 0) return false;
  char more[sizeof(dirent64)];
  if (::getdents64(m_fd, more, sizeof more) != 0) return false;
  for (ssize_t at = 0; at < got;) {
    const auto* e = reinterpret_cast<const dirent64*>(buffer + at);
    at += e->d_reclen;
    if (e->d_type != DT_REG) continue;  // a link or an unknown type is looked up
    const std::size_t bytes = std::strlen(e->d_name);
    m_index.push_back({std::uint32_t(m_names.size()), std::uint32_t(bytes)});
    m_names.append(e->d_name, bytes);
  }
  const auto text = [this](const Name& n) { return std::string_view(m_names).substr(n.at, n.bytes); };
  std::sort(m_index.begin(), m_index.end(), [&](const Name& a, const Name& b) { return text(a) < text(b); });
  m_listed = true;
  return true;
}

bool SongFileCheck::Listed(std::string_view name) const {
  const std::string_view all(m_names);
  const auto at =
      std::lower_bound(m_index.begin(), m_index.end(), name,
                       [&](const Name& n, std::string_view key) { return all.substr(n.at, n.bytes) < key; });
  return at != m_index.end() && all.substr(at->at, at->bytes) == name;
}
