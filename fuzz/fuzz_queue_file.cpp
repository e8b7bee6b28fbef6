// The play-next queue file on raw bytes: restored into two small playlists, then written and read
// back, which must queue the same songs again.
#include <cstddef>
#include <cstdint>

#include "storage/PlayQueueFile.h"
#include "storage/PlaylistPage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  auto fill = [](PlaylistPage& a, PlaylistPage& b) {
    for (const char* f : {"/m/a.mp3", "/m/b.mp3", "/m/a.mp3", "/m/c.flac"}) a.AddFile(QString::fromLatin1(f));
    b.AddFile(QStringLiteral("/n/x.ogg"));
  };
  PlaylistPage a, b;
  fill(a, b);
  PlayQueueFile::Restore(bytes, {&a, &b});
  const QByteArray written = PlayQueueFile::Serialize({&a, &b});
  PlaylistPage a2, b2;
  fill(a2, b2);
  PlayQueueFile::Restore(written, {&a2, &b2});
  if (a2.List.Queue() != a.List.Queue() || b2.List.Queue() != b.List.Queue()) __builtin_trap();
  return 0;
}
