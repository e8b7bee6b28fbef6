#include "storage/PlayQueueFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "storage/PlaylistPage.h"

namespace PlayQueueFile {

namespace {

const QString kPlaylists = QStringLiteral("playlists");
const QString kPlaylist = QStringLiteral("playlist");
const QString kSongs = QStringLiteral("songs");
const QString kRow = QStringLiteral("row");
const QString kFile = QStringLiteral("file");

// The full-list key of the song stored at `row` with path `file`, -1 when the list has none left.
int FindKey(const clsListView& list, int row, const QString& file, const QSet<int>& taken) {
  clsArray& full = const_cast<clsListView&>(list).FullArray();
  auto fits = [&](int i) {
    const ItemPtr& e = full.ItemRef(i);
    return e && e->File == file && !taken.contains(full.keyByIndex(i));
  };
  if (row >= 0 && row < full.Count() && fits(row)) return full.keyByIndex(row);
  for (int i = 0; i < full.Count(); ++i)
    if (fits(i)) return full.keyByIndex(i);
  return -1;
}

}  // namespace

QByteArray Serialize(const std::vector<const PlaylistPage*>& pages) {
  QJsonArray lists;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const clsListView& list = pages[p]->List;
    if (list.Queue().empty()) continue;
    clsArray& full = const_cast<clsListView&>(list).FullArray();
    QJsonArray songs;
    for (int key : list.Queue()) {
      const int row = full.indexByKey(key);
      const ItemPtr e = full.itemByKey(key);
      if (row < 0 || !e) continue;
      songs.append(QJsonObject{{kRow, row}, {kFile, e->File.toString()}});
    }
    lists.append(QJsonObject{{kPlaylist, int(p)}, {kSongs, songs}});
  }
  if (lists.isEmpty()) return QByteArray();
  return QJsonDocument(QJsonObject{{kPlaylists, lists}}).toJson(QJsonDocument::Compact);
}

int Restore(const QByteArray& bytes, const std::vector<PlaylistPage*>& pages) {
  const QJsonDocument doc = QJsonDocument::fromJson(bytes);
  int queued = 0;
  for (const QJsonValue& v : doc.object().value(kPlaylists).toArray()) {
    const QJsonObject entry = v.toObject();
    const int p = entry.value(kPlaylist).toInt(-1);
    if (p < 0 || p >= int(pages.size())) continue;
    clsListView& list = pages[std::size_t(p)]->List;
    QSet<int> taken(list.Queue().begin(), list.Queue().end());
    for (const QJsonValue& s : entry.value(kSongs).toArray()) {
      const QJsonObject song = s.toObject();
      const QString file = song.value(kFile).toString();
      if (file.isEmpty()) continue;
      const int key = FindKey(list, song.value(kRow).toInt(-1), file, taken);
      if (key < 0) continue;
      list.QueueAdd(key);
      taken.insert(key);
      ++queued;
    }
  }
  return queued;
}

}  // namespace PlayQueueFile
