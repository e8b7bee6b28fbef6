// The followed-folders file on raw bytes: restored into three playlists, then written and read
// back, which must give the same folders again.
#include <cstddef>
#include <cstdint>

#include "storage/PlaylistPage.h"
#include "storage/WatchedFoldersFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  PlaylistPage a, b, c;
  WatchedFoldersFile::Restore(bytes, {&a, &b, &c});
  for (const PlaylistPage* p : {&a, &b, &c})
    for (const QString& f : p->WatchedFolders)
      if (!f.startsWith(QLatin1Char('/'))) __builtin_trap();
  const QByteArray written = WatchedFoldersFile::Serialize({&a, &b, &c});
  PlaylistPage a2, b2, c2;
  WatchedFoldersFile::Restore(written, {&a2, &b2, &c2});
  if (a2.WatchedFolders != a.WatchedFolders || b2.WatchedFolders != b.WatchedFolders ||
      c2.WatchedFolders != c.WatchedFolders)
    __builtin_trap();
  return 0;
}
