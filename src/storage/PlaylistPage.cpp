#include "storage/PlaylistPage.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "platform/AsideWork.h"
#include "platform/ModSetting.h"
#include "platform/RawName.h"
#include "storage/FolderSongs.h"
#include "storage/ModCueSheet.h"
#include "storage/ModFileFind.h"
#include "storage/ModPlaylistImport.h"
#include "storage/ModTextFile.h"
#include "storage/SheetLooks.h"

using namespace ModFileFind;

namespace {

bool IsLineBreak(QChar c) { return c == u'\n' || c == u'\r'; }

bool HasLineBreak(const QString& text) { return std::any_of(text.begin(), text.end(), IsLineBreak); }

QString OneLine(const QString& text) {
  if (!HasLineBreak(text)) return text;
  QString out = text;
  out.replace(QLatin1String("\r\n"), QLatin1String(" "));
  for (QChar& c : out)
    if (IsLineBreak(c)) c = u' ';
  return out;
}

ItemPtr PathOnly(const QString& path) {
  auto item = std::make_shared<clsItem>();
  item->File = path;
  return item;
}

// At most `left` of `songs` after `out`.
void AppendSongs(std::vector<ItemPtr>& out, std::vector<ItemPtr>&& songs, int left) {
  for (ItemPtr& s : songs) {
    if (left-- <= 0) break;
    out.push_back(std::move(s));
  }
}

// At most `left` of what the song file at `at` of an add gives; `left` is at least 1.
void AppendFile(std::vector<ItemPtr>& out, const QString& path, SheetLooks& looks, qsizetype at, int left) {
  if (looks.Look(at))
    AppendSongs(out, FolderSongs::FileSongs(path, looks, at), left);
  else
    out.push_back(PathOnly(path));
}

}  // namespace

void PlaylistPage::PopuLationStart() {
  if (OnPopulationStart) OnPopulationStart();
}

void PlaylistPage::PopuLationFinish() {
  if (OnPopulationFinish) OnPopulationFinish();
}

void PlaylistPage::EmptySearch() {
  if (OnEmptySearch)
    OnEmptySearch();
  else if (!List.P_Filtered().isEmpty())
    List.P_Filter(QString());
}

void PlaylistPage::AddFile(const QString& path, int before) { List.ArrAdd(PathOnly(path), before); }

int PlaylistPage::Room() const { return std::max(0, clsArray::kCapacity - List.P_Full_Count()); }

void PlaylistPage::Append(const std::vector<ItemPtr>& songs) {
  for (const ItemPtr& song : songs)
    if (!List.ArrAdd(song, -1)) break;  // full
}

void PlaylistPage::AddMediaFolder(const QString& folder) {
  if (folder.isEmpty()) return;
  const std::vector<ItemPtr> songs =
      AsideWork::Run([folder, room = Room()] { return FolderSongs::Collect(folder, room); });
  if (songs.empty()) return;
  EmptySearch();
  PopuLationStart();
  Append(songs);
  PopuLationFinish();
}

void PlaylistPage::AddFolderSongs(const QString& folder) {
  Append(AsideWork::Run([folder, room = Room()] { return FolderSongs::Collect(folder, room); }));
}

std::vector<ItemPtr> PlaylistPage::ChosenSongs(const QStringList& chosen, int room,
                                               const QString& programFolder) {
  std::vector<ItemPtr> out;
  const QString playlists = PlaylistFilePattern();
  SheetLooks looks(chosen);
  for (qsizetype i = 0; i < chosen.size(); ++i) {
    const QString& f = chosen.at(i);
    const int left = room - int(out.size());
    if (left <= 0) break;
    if (RegexMatch(f, playlists, 1)) {
      for (ItemPtr& song : PlaylistSongs(f, left, programFolder)) out.push_back(std::move(song));
    } else {
      AppendFile(out, f, looks, i, left);
    }
  }
  return out;
}

void PlaylistPage::AddMediaFiles(const QStringList& chosen) {
  if (chosen.isEmpty()) return;
  const std::vector<ItemPtr> songs = AsideWork::Run(
      [chosen, room = Room(), folder = ProgramFolder] { return ChosenSongs(chosen, room, folder); });
  EmptySearch();
  PopuLationStart();
  Append(songs);
  PopuLationFinish();
}

std::vector<ItemPtr> PlaylistPage::DroppedSongs(const QStringList& paths, int room,
                                                const QString& programFolder) {
  if (RegexMatch(paths.first(), PlaylistFilePattern(), 1))
    return PlaylistSongs(paths.first(), room, programFolder);
  std::vector<ItemPtr> out;
  const QString audio = AudioFilePattern();
  SheetLooks looks(paths);
  for (qsizetype i = 0; i < paths.size(); ++i) {
    const QString& p = paths.at(i);
    const int left = room - int(out.size());
    if (left <= 0) break;
    if (IsFolder(p)) {
      for (ItemPtr& song : FolderSongs::Collect(p, left)) out.push_back(std::move(song));
    } else if (RegexMatch(p, audio, 1)) {
      AppendFile(out, p, looks, i, left);
    }
  }
  return out;
}

void PlaylistPage::FilesDropped(const QStringList& paths) {
  if (paths.isEmpty()) return;
  const std::vector<ItemPtr> songs = AsideWork::Run(
      [paths, room = Room(), folder = ProgramFolder] { return DroppedSongs(paths, room, folder); });
  EmptySearch();
  PopuLationStart();
  Append(songs);
  PopuLationFinish();
}

std::vector<ItemPtr> PlaylistPage::PlaylistSongs(const QString& nFile, int room,
                                                 const QString& programFolder) {
  if (RegexMatch(nFile, QStringLiteral(".*\\.(m3u|m3u8)"), 1))
    return LineSongs(ModTextFile::ReadTextLines(nFile), nFile, room, programFolder);
  if (RegexMatch(nFile, QStringLiteral(".*\\.pls"), 1))
    return LineSongs(ModPlaylistImport::ReadPlsEntries(nFile), nFile, room, programFolder);
  if (RegexMatch(nFile, QStringLiteral(".*\\.cue"), 1)) {
    std::vector<ItemPtr> tracks = ModCueSheet::ReadCueSheet(nFile);
    if (tracks.size() > size_t(std::max(room, 0))) tracks.resize(size_t(std::max(room, 0)));
    return tracks;
  }
  return {};
}

void PlaylistPage::AddPlayList(const QString& nFile) {
  Append(AsideWork::Run(
      [nFile, room = Room(), folder = ProgramFolder] { return PlaylistSongs(nFile, room, folder); }));
}

std::vector<ItemPtr> PlaylistPage::LineSongs(const QStringList& lines, const QString& nFile, int room,
                                             const QString& programFolder) {
  std::vector<ItemPtr> out;
  const QString folder = FolderOf(nFile);
  // The lines are told apart first, so that the songs looked into for a sheet inside them are
  // chosen from all of the list's songs (SheetLooks). A song line gives at least one song: a
  // list of a million lines stops being read where its song lines alone would fill the playlist.
  std::vector<ModPlaylistImport::Entry> entries;
  QStringList files;  // per entry: the file to look into, empty for none
  const qsizetype most = std::min(lines.size(), qsizetype(std::max(room, 0)));
  entries.reserve(size_t(most));
  files.reserve(most);
  // The kind of the last path the classification asked about: a song line's file, when missing,
  // is not opened again to look into it.
  QString asked;
  PathKind askedKind = PathKind::Missing;
  auto isFolder = [&](const QString& p) {
    asked = p;
    askedKind = KindOf(p);
    return askedKind == PathKind::Folder;
  };
  int songLines = 0;
  for (const QString& line : lines) {
    if (songLines >= room) break;
    ModPlaylistImport::Entry e =
        ModPlaylistImport::ClassifyLine(line, folder, isFolder, FileExists, programFolder);
    if (e.kind == ModPlaylistImport::Entry::Skip) continue;
    const bool song = e.kind == ModPlaylistImport::Entry::File;
    songLines += song;
    files.append(song && (e.path != asked || askedKind == PathKind::File) ? e.path : QString());
    entries.push_back(std::move(e));
  }
  SheetLooks looks(files);
  for (size_t i = 0; i < entries.size(); ++i) {
    const int left = room - int(out.size());
    if (left <= 0) break;
    const ModPlaylistImport::Entry& e = entries[i];
    if (e.kind == ModPlaylistImport::Entry::Folder)
      for (ItemPtr& song : FolderSongs::Collect(e.path, left)) out.push_back(std::move(song));
    else
      AppendFile(out, e.path, looks, qsizetype(i), left);
  }
  return out;
}

void PlaylistPage::AddPlaylistLines(const QStringList& lines, const QString& nFile) {
  Append(AsideWork::Run([&lines, nFile, room = Room(), folder = ProgramFolder] {
    return LineSongs(lines, nFile, room, folder);
  }));
}

void PlaylistPage::AddCueSheet(const QString& path) {
  Append(AsideWork::Run([path] { return ModCueSheet::ReadCueSheet(path); }));
}

QByteArray PlaylistPage::ExportBytes(const clsListView& list, const QString& folder) {
  QStringList lines;
  lines.reserve(1 + 2 * list.P_Full_Count());
  lines.append(QStringLiteral("#EXTM3U"));
  QSet<QString> seen;
  for (int i = 0; i < list.P_Full_Count(); ++i) {
    const ItemPtr item = list.P_Full_Item(i);
    if (!item || seen.contains(item->File)) continue;
    // The list is one entry a line: a path with a line break in it cannot be written, and a
    // title's line break would turn the rest of the title into an entry of its own.
    if (HasLineBreak(item->File)) continue;
    const double seconds = std::nearbyint(double(item->Time) / 176400.0);
    const qint64 whole = std::isfinite(seconds) ? qint64(seconds) : 0;
    lines.append(QStringLiteral("#EXTINF:") + QString::number(whole) + QLatin1Char(',') +
                 OneLine(item->FullTitle));
    // A name that is not UTF-8 cannot stand in a UTF-8 list as it is: it goes as a file:
    // address whose escapes are its bytes, which other players read back to the same file.
    if (RawName::HasRawBytes(item->File.toString()))
      lines.append(RawName::FileUrl(item->File.toString()));
    else
      lines.append(item->File.startsWith(folder, Qt::CaseSensitive) && !folder.isEmpty()
                       ? item->File.mid(folder.size())
                       : item->File.toString());
    if (item->Cue) seen.insert(item->File);
  }
  return QByteArray("\xEF\xBB\xBF") + lines.join(QStringLiteral("\r\n")).toUtf8();
}

bool PlaylistPage::SaveList(const QString& target, const QString& folder, AtomicFile::Io* io) const {
  if (List.P_Full_Count() == 0) return false;
  return AtomicFile(target, io).Write(ExportBytes(List, folder));
}

bool PlaylistPage::RememberRemoval(const std::vector<int>& rows) {
  if (Id == -1 || rows.empty()) return false;
  Removal r;
  clsArray& full = List.FullArray();
  for (int row : rows) {
    const int key = List.keyByIndex(row);
    const int at = full.indexByKey(key);
    if (at < 0) continue;
    r.rows.emplace_back(at, full.Item(at));
    if (key == List.Playing()) r.playing = full.Item(at);
  }
  std::sort(r.rows.begin(), r.rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  if (r.rows.empty()) return false;
  m_removals.push_back(std::move(r));
  while (m_removals.size() > kUndoDepth) m_removals.pop_front();
  return true;
}

void PlaylistPage::ForgetRefused() {
  if (m_removals.empty()) return;
  auto& rows = m_removals.back().rows;
  // A removed record is in no list of this page any more; one still here was refused.
  std::vector<const clsItem*> here;
  for (int i = 0; i < List.P_Full_Count(); ++i) here.push_back(List.P_Full_Item(i).get());
  std::sort(here.begin(), here.end());
  std::erase_if(rows,
                [&](const auto& r) { return std::binary_search(here.begin(), here.end(), r.second.get()); });
  if (rows.empty()) m_removals.pop_back();
}

std::vector<int> PlaylistPage::UndoRemoval(PlaylistPage* hidden) {
  std::vector<int> restored;
  if (m_removals.empty()) return restored;
  Removal r = std::move(m_removals.back());
  m_removals.pop_back();
  if (hidden == this) hidden = nullptr;
  EmptySearch();
  PopuLationStart();
  if (hidden) hidden->PopuLationStart();
  std::vector<int> keys;
  std::vector<const clsItem*> back;
  for (const auto& [at, item] : r.rows) {
    const int before = at < List.ListCount() ? at : -1;
    if (!List.ArrAdd(item, before)) continue;
    keys.push_back(List.keyByIndex(before < 0 ? List.ListCount() - 1 : before));
    back.push_back(item.get());
    if (r.playing == item && List.IndexOfPlaying() < 0) List.SetPlaying(keys.back());
  }
  // They went to the end of the hidden page in this order: taken from the end, each is found at
  // once.
  if (hidden)
    for (auto it = back.rbegin(); it != back.rend(); ++it)
      for (int i = hidden->List.ListCount() - 1; i >= 0; --i)
        if (hidden->List.ArrItem(i).get() == *it) {
          hidden->List.ArrRemove(i);
          break;
        }
  PopuLationFinish();
  if (hidden) hidden->PopuLationFinish();
  for (int key : keys) restored.push_back(List.indexByKey(key));
  return restored;
}

void PlaylistPage::ClearFile(PlaylistPage* hidden) {
  const int rows = List.ListCount();
  if (rows == 0) return;
  std::vector<int> all(static_cast<size_t>(rows));
  for (int i = 0; i < rows; ++i) all[size_t(i)] = i;
  RememberRemoval(all);
  const bool move = hidden && hidden != this && Id != -1;
  if (move) {
    hidden->PopuLationStart();
    if (!hidden->List.P_Filtered().isEmpty()) hidden->List.P_Filter(QString());
  }
  PopuLationStart();
  // Every row is selected, so the playing row is among them: the song plays on, unmarked here.
  if (List.IndexOfPlaying() >= 0) List.SetPlaying(-1);
  if (move)
    for (int i = 0; i < rows; ++i) hidden->List.ArrAdd(List.ArrItem(i), -1);
  for (int i = rows - 1; i >= 0; --i) List.ArrRemove(i);
  // The source ends its bulk change first, so the next-song caption names the target's entry.
  PopuLationFinish();
  if (move) hidden->PopuLationFinish();
}
