#pragma once
// What adding a folder puts in a playlist: every supported song below it, breadth-first, with the
// tracks of a folder's cue sheets standing in for the audio files those sheets describe.

#include <QString>
#include <vector>

#include "model/clsArray.h"
#include "model/clsItem.h"

class SheetLooks;

namespace FolderSongs {

// Plain songs are new records holding only their path. A `.cue` sheet whose FILE entries name
// audio files of its own folder gives its tracks in place of those files, once, where the first of
// them would have come; a file claimed by an earlier sheet of the folder is not claimed again.
// Sheets that name no such file add nothing. The walk ends once it has found `room` songs (a
// sheet's tracks are never fewer than the files it claims), since no list takes more.
// An image whose cue sheet is inside it (EmbeddedCueSheet) gives that sheet's tracks in its place
// unless a sheet of the folder claims it; which songs are looked into is told by SheetLooks.
std::vector<ItemPtr> Collect(const QString& folder, int room = clsArray::kCapacity);

// What adding one song file puts in a playlist: the tracks of a sheet beside it that names it
// (the sheet's tracks of that file), else the tracks of the sheet inside it, else the file
// alone. The folder is looked at only for a file that holds a sheet. `lookInside` false: the file
// alone, unopened.
std::vector<ItemPtr> FileSongs(const QString& path, bool lookInside = true);
// The same for the song at `at` of an add's `looks`, looked into only when they tell so.
std::vector<ItemPtr> FileSongs(const QString& path, SheetLooks& looks, qsizetype at);

}  // namespace FolderSongs
