#pragma once
// Which stored songs the start-up keeps: a song stays when its file is a regular file, or when the
// folder that should hold it is missing as well (an unmounted drive brings it back). The files of
// one folder are looked up from that folder, kept open while the songs checked one after another
// share it, instead of from the root each time: a database of 150000 songs would otherwise spend
// most of its load walking the same folders again. A folder that holds more than one of the songs
// is read once as a listing, so that its files are found without a lookup each; a name the
// listing does not show as a regular file is still looked up, which judges it as the kernel does
// (a link, a name that only differs in case on a file system that ignores case).

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/clsItem.h"

class SongFileCheck {
 public:
  // The most a folder's listing may take to be read as one: a larger folder's songs are looked up.
  static constexpr int kListBytes = 16384;
  // A folder's own size past which its listing would not fit that read where the size counts the
  // entries (ext4, tmpfs, btrfs, XFS).
  static constexpr qint64 kLargeFolderBytes = 8 * kListBytes;

  SongFileCheck() = default;
  ~SongFileCheck();
  SongFileCheck(const SongFileCheck&) = delete;
  SongFileCheck& operator=(const SongFileCheck&) = delete;

  // The rule for the song's file.
  bool Keep(const clsItem& song);
  // The same from a file's name alone.
  static bool Keep(const QString& file);

 private:
  void Open(const CompactText& folder);
  void Close();
  // The folder's regular files by name, sorted; false when the folder is not read as a whole.
  bool List();
  bool Listed(std::string_view name) const;

  CompactText m_folder;
  qsizetype m_folderBytes = 0;
  int m_fd = -1;
  bool m_readable = false;  // m_fd may be read as a listing
  int m_looked = 0;         // names of this folder looked up so far
  bool m_listed = false;
  std::string m_names;  // the listing's regular files, one after the other
  struct Name {
    std::uint32_t at, bytes;
  };
  std::vector<Name> m_index;  // sorted by name
  QByteArray m_name;          // the name looked up, with its terminating NUL
};
