#include "storage/FolderSongs.h"

#include <QDir>
#include <QHash>
#include <QStringList>
#include <algorithm>

#include "audio/EmbeddedCueSheet.h"
#include "audio/ModBass.h"
#include "storage/ModCueSheet.h"
#include "storage/ModFileFind.h"
#include "storage/SheetLooks.h"

namespace FolderSongs {

namespace {

ItemPtr PathOnly(const QString& path) {
  auto item = std::make_shared<clsItem>();
  item->File = path;
  return item;
}

bool IsSheet(const QString& path) { return path.endsWith(QLatin1String(".cue"), Qt::CaseInsensitive); }

}  // namespace

std::vector<ItemPtr> Collect(const QString& folder, int room) {
  std::vector<ItemPtr> out;
  if (folder.isEmpty() || room <= 0) return out;
  qsizetype seen = 0, songs = 0;
  auto enough = [&](const ModFileFind::FindResult& r) {
    for (; seen < r.FoundFiles.size(); ++seen)
      if (!IsSheet(r.FoundFiles.at(seen))) ++songs;
    return songs >= room;
  };
  const ModFileFind::FindResult found = ModFileFind::FindFiles(
      folder, QStringLiteral(".*\\.(") + ModBass::SupportedExtPattern + QStringLiteral("|cue)"), true,
      enough);

  QStringList audio, sheets;
  audio.reserve(found.FoundFiles.size());
  for (const QString& f : found.FoundFiles) {
    // The search matched each name as a song or as a sheet.
    if (IsSheet(f))
      sheets.append(f);
    else
      audio.append(f);
  }
  // Only a sheet looks songs up by path; a folder of plain songs needs no index of them.
  QHash<QString, int> audioAt;  // clean path -> position in `audio`
  if (!sheets.isEmpty())
    for (int i = 0; i < audio.size(); ++i) audioAt.insert(QDir::cleanPath(audio.at(i)), i);

  // For each sheet that describes songs of its folder: its tracks, kept at the position of the
  // first file it claims; every file it claims leaves the plain list.
  QHash<int, std::vector<ItemPtr>> tracksAt;
  std::vector<bool> claimed(size_t(audio.size()), false);
  for (const QString& sheet : sheets) {
    const QString sheetFolder = QDir::cleanPath(ModFileFind::FolderOf(sheet));
    std::vector<ItemPtr> kept;
    std::vector<int> claims;
    int first = -1;
    for (ItemPtr& track : ModCueSheet::ReadCueSheet(sheet)) {
      const QString file = QDir::cleanPath(track->File);
      const auto at = audioAt.constFind(file);
      if (at == audioAt.constEnd() || QDir::cleanPath(ModFileFind::FolderOf(file)) != sheetFolder) continue;
      if (claimed[size_t(*at)]) {
        // Taken by an earlier sheet (a second copy of the same sheet, say): not this sheet's.
        if (std::find(claims.begin(), claims.end(), *at) == claims.end()) continue;
      } else {
        claims.push_back(*at);
        claimed[size_t(*at)] = true;
      }
      if (first < 0 || *at < first) first = *at;
      track->File = audio.at(*at);
      kept.push_back(std::move(track));
    }
    if (first >= 0) tracksAt.insert(first, std::move(kept));
  }

  // An image no sheet beside it claims stands for the sheet inside it, when it holds one.
  SheetLooks looks(audio);
  for (int i = 0; i < audio.size(); ++i) {
    if (claimed[size_t(i)] || !looks.Look(i)) continue;
    std::vector<ItemPtr> tracks = ModCueSheet::ReadEmbeddedSheet(audio.at(i));
    looks.Held(i, !tracks.empty());
    if (tracks.empty()) continue;
    claimed[size_t(i)] = true;
    tracksAt.insert(i, std::move(tracks));
  }

  out.reserve(size_t(audio.size()));
  for (int i = 0; i < audio.size(); ++i) {
    auto block = tracksAt.find(i);
    if (block != tracksAt.end()) {
      for (ItemPtr& t : *block) out.push_back(std::move(t));
    } else if (!claimed[size_t(i)]) {
      out.push_back(PathOnly(audio.at(i)));
    }
  }
  if (out.size() > size_t(room)) out.resize(size_t(room));
  return out;
}

std::vector<ItemPtr> FileSongs(const QString& path, bool lookInside) {
  if (!lookInside || !EmbeddedCueSheet::MayHold(path)) return {PathOnly(path)};
  std::vector<ItemPtr> inside = ModCueSheet::ReadEmbeddedSheet(path);
  if (inside.empty()) return {PathOnly(path)};
  const QString file = QDir::cleanPath(path);
  const QString folder = ModFileFind::FolderOf(path);
  for (const QString& sheet : ModFileFind::FindFilesInFolder(folder, QStringLiteral(".*\\.cue")).FoundFiles) {
    std::vector<ItemPtr> beside;
    for (ItemPtr& track : ModCueSheet::ReadCueSheet(sheet))
      if (QDir::cleanPath(track->File) == file) {
        track->File = path;
        beside.push_back(std::move(track));
      }
    if (!beside.empty()) return beside;
  }
  return inside;
}

std::vector<ItemPtr> FileSongs(const QString& path, SheetLooks& looks, qsizetype at) {
  if (!looks.Look(at)) return {PathOnly(path)};
  std::vector<ItemPtr> songs = FileSongs(path);
  looks.Held(at, songs.size() > 1 || songs.front()->Cue);
  return songs;
}

}  // namespace FolderSongs
