#pragma once
// The play-next queues of the playlists, kept in a file of their own beside the database. Each
// queued song is stored by its playlist, its place in the full list and its path, so that a list
// sorted or changed since the file was written still finds its songs by path.

#include <QByteArray>
#include <vector>

class PlaylistPage;

namespace PlayQueueFile {

// The file's name in the data folder.
inline constexpr char kFileName[] = "Queue.json";

// The queues of `pages` (in tab order), as the file holds them; empty when nothing is queued.
QByteArray Serialize(const std::vector<const PlaylistPage*>& pages);

// Queues in `pages` the songs the bytes name, in their order: the entry at the stored place when
// it still has the stored path, else the first entry of that path not yet queued. Anything else
// (a playlist or song that is gone, damaged bytes) is passed over. The songs queued.
int Restore(const QByteArray& bytes, const std::vector<PlaylistPage*>& pages);

}  // namespace PlayQueueFile
