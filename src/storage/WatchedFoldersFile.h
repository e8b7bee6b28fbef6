#pragma once
// The folders each playlist follows, kept in a file of their own beside the database (the
// database's format has no room for them), by the playlist's place among the tabs.

#include <QByteArray>
#include <vector>

class PlaylistPage;

namespace WatchedFoldersFile {

inline constexpr char kFileName[] = "WatchedFolders.json";

// The bindings of `pages` (in tab order); empty when no playlist follows a folder.
QByteArray Serialize(const std::vector<const PlaylistPage*>& pages);
// Gives each of `pages` the folders the bytes name for it; damaged bytes and playlists that are
// gone are passed over. The playlists that follow a folder afterwards.
int Restore(const QByteArray& bytes, const std::vector<PlaylistPage*>& pages);

}  // namespace WatchedFoldersFile
