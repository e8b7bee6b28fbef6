#pragma once
// What adding a folder puts in a playlist: every supported song below it, breadth-first, with the
// tracks of a folder's cue sheets standing in for the audio files those sheets describe.

#include <QString>
#include <vector>

#include "model/clsArray.h"
#include "model/clsItem.h"

namespace FolderSongs {

// Plain songs are new records holding only their path. A `.cue` sheet whose FILE entries name
// audio files of its own folder gives its tracks in place of those files, once, where the first of
// them would have come; a file claimed by an earlier sheet of the folder is not claimed again.
// Sheets that name no such file add nothing. The walk ends once it has found `room` songs (a
// sheet's tracks are never fewer than the files it claims), since no list takes more.
std::vector<ItemPtr> Collect(const QString& folder, int room = clsArray::kCapacity);

}  // namespace FolderSongs
