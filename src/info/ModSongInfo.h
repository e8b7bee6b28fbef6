#pragma once
// Tag and format details of a song, read from a stream opened on its file, and the texts that a
// playlist row builds from them.

#include <QString>
#include <cstdint>
#include <optional>

#include "audio/AudioLibrary.h"
#include "model/clsItem.h"

namespace ModSongInfo {

// The one format given to the tag reader: six fields, each followed by "~*".
extern const QString TagFormatString;

// A fresh record filled from the tags and the format of `h`, a stream opened on `path` (which
// serves for the file name and type only). `h` is neither moved nor freed.
clsItem ReadSongInfo(AudioLibrary::Handle h, const QString& path);
// The same with the tag text already evaluated.
clsItem ReadSongInfo(AudioLibrary::Handle h, const QString& path, const QString& tagText);

// The first drawing of a row whose details were never read: opens the file, copies its details
// in, or on failure takes the file name as title. Either way marks the record read.
void LazyRead(clsItem& item);
// The two halves of LazyRead, so that the reading (any thread) is kept apart from the change of
// the record (the thread that owns it): the details of `file`, nothing when it does not open;
// then the record filled from them exactly as the first drawing fills it. `choice` names the
// encoding chosen for the file's unmarked tag texts, empty to tell it from them.
std::optional<clsItem> ReadDetails(const QString& file, const QString& choice = QString());
void ApplyDetails(clsItem& item, const std::optional<clsItem>& details);

// fileBytes / (seconds x 125), halves to even; 0 where that is undefined (no length) or does not
// fit the record's 16 bits.
std::int16_t BitRateOf(double fileBytes, double seconds);

// "Mono", "Stereo", or "6 Channel".
QString ChannelText(int channels);
// "MP3 :: 44.1KHz , 320 kbps , Stereo , 7.52 MB " (with its trailing space).
QString DetailsLine(const clsItem& item);
// The length column: minutes:seconds of Time / 176400.
QString LengthText(const clsItem& item);

}  // namespace ModSongInfo
