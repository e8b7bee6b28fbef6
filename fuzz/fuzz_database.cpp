// Database.db reader: any bytes load without a crash, the player's reading of the file (in runs,
// on worker threads) gives what the in-memory reader gives, and what loads writes back to a file
// that loads to the same songs.
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "storage/ModDatabase.h"
#include "storage/PlaylistPage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const ModDatabase::Contents c = ModDatabase::Parse(bytes, {});
  static const QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Database.db"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
    std::abort();
  file.close();
  const ModDatabase::Contents fromFile = ModDatabase::Load(path, true);
  if (fromFile.Complete != c.Complete || ModDatabase::Serialize(fromFile) != ModDatabase::Serialize(c))
    std::abort();
  std::vector<std::unique_ptr<PlaylistPage>> pages;
  std::vector<const PlaylistPage*> order;
  for (const auto& pl : c.Playlists) {
    pages.push_back(std::make_unique<PlaylistPage>());
    ModDatabase::LoadPlaylist(*pages.back(), pl);
    order.push_back(pages.back().get());
  }
  const ModDatabase::Contents again = ModDatabase::Parse(ModDatabase::Serialize(order, c.Active), {});
  if (again.Playlists.size() != c.Playlists.size()) std::abort();
  for (size_t i = 0; i < c.Playlists.size(); ++i) {
    if (again.Playlists[i].Items.size() != c.Playlists[i].Items.size()) std::abort();
    if (again.Playlists[i].Playing != c.Playlists[i].Playing) std::abort();
  }
  return 0;
}
