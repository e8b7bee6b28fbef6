#include "storage/WatchedFoldersFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "storage/PlaylistPage.h"

namespace WatchedFoldersFile {

namespace {

const QString kPlaylists = QStringLiteral("playlists");
const QString kPlaylist = QStringLiteral("playlist");
const QString kFolders = QStringLiteral("folders");

}  // namespace

QByteArray Serialize(const std::vector<const PlaylistPage*>& pages) {
  QJsonArray lists;
  for (std::size_t p = 0; p < pages.size(); ++p)
    if (!pages[p]->WatchedFolders.isEmpty())
      lists.append(
          QJsonObject{{kPlaylist, int(p)}, {kFolders, QJsonArray::fromStringList(pages[p]->WatchedFolders)}});
  if (lists.isEmpty()) return QByteArray();
  return QJsonDocument(QJsonObject{{kPlaylists, lists}}).toJson(QJsonDocument::Indented);
}

int Restore(const QByteArray& bytes, const std::vector<PlaylistPage*>& pages) {
  const QJsonDocument doc = QJsonDocument::fromJson(bytes);
  for (const QJsonValue& v : doc.object().value(kPlaylists).toArray()) {
    const QJsonObject entry = v.toObject();
    const int p = entry.value(kPlaylist).toInt(-1);
    if (p < 0 || p >= int(pages.size())) continue;
    QStringList& folders = pages[std::size_t(p)]->WatchedFolders;
    for (const QJsonValue& f : entry.value(kFolders).toArray()) {
      const QString folder = f.toString();
      // Only an absolute folder: a relative one would follow whatever the working folder holds.
      if (folder.startsWith(QLatin1Char('/')) && !folders.contains(folder)) folders << folder;
    }
  }
  int following = 0;
  for (const PlaylistPage* page : pages) following += page->WatchedFolders.isEmpty() ? 0 : 1;
  return following;
}

}  // namespace WatchedFoldersFile
