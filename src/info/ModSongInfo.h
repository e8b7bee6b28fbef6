#pragma once
// Tag and format details of a song, read from a stream opened on its file, and the texts that a
// playlist row builds from them.

#include <QString>
#include <cstdint>
#include <optional>

#include "audio/AudioLibrary.h"
#include "model/clsItem.h"
#include "storage/ModDatabase.h"

namespace ModSongInfo {

// The most code units a song text holds: what the database keeps of a text. A tag may hold
// megabytes in one field; cut here, no window title, caption, tray tip or desktop message ever
// has to carry more.
constexpr qsizetype kMaxTextUnits = ModDatabase::kMaxTextBytes / 2;
// `text` cut to kMaxTextUnits, never between the two halves of a surrogate pair.
QString CappedText(QString text);

// The format of the tag reader: six fields, each followed by "~*"; album, artist and title with
// capitals at the start of their words. A value that holds "~*" itself never moves into the next
// field: such a song's fields are read one by one.
extern const QString TagFormatString;
// The same six fields as the tags hold them: the format used while KeepTagCase is on.
extern const QString KeepCaseFormatString;

// How album, artist and title are read: with capitals at the start of their words
// (TagFormatString), or as the tags hold them (KeepCaseFormatString). Every reading is told,
// since details are read on worker threads while the option may change.
enum class TagCase { Capitalised, AsTagged };
// The tag case that Setting.ini's KeepTagCase (1: the tags' own capitals) asks for.
constexpr TagCase TagCaseFor(int keepTagCase) {
  return keepTagCase != 0 ? TagCase::AsTagged : TagCase::Capitalised;
}

// A fresh record filled from the tags (each text capped) and the format of `h`, a stream opened on `path`
// (which serves for the file name and type only). `h` is neither moved nor freed.
clsItem ReadSongInfo(AudioLibrary::Library& library, AudioLibrary::Handle h, const QString& path,
                     TagCase tagCase);

// The first drawing of a row whose details were never read: opens the file, copies its details
// in, or on failure takes the file name as title. Either way marks the record read.
void LazyRead(clsItem& item, TagCase tagCase);
// The two halves of LazyRead, so that the reading (any thread) is kept apart from the change of
// the record (the thread that owns it): the details of `file`, nothing when it does not open;
// then the record filled from them exactly as the first drawing fills it. `choice` names the
// encoding chosen for the file's unmarked tag texts, empty to tell it from them.
std::optional<clsItem> ReadDetails(const QString& file, TagCase tagCase, const QString& choice = QString());
void ApplyDetails(clsItem& item, const std::optional<clsItem>& details);

// fileBytes / (seconds x 125), halves to even; 0 where that is undefined (no length) or does not
// fit the record's 16 bits.
std::int16_t BitRateOf(double fileBytes, double seconds);

// The upper-case extension of the file's own name ("MP3"); empty when the name has none.
QString FileTypeOf(const QString& path);
// "Mono", "Stereo", or "6 Channel".
QString ChannelText(int channels);
// "MP3 :: 44.1KHz , 320 kbps , Stereo , 7.52 MB " (with its trailing space).
QString DetailsLine(const clsItem& item);
// The length column: minutes:seconds of Time / 176400.
QString LengthText(const clsItem& item);

}  // namespace ModSongInfo
