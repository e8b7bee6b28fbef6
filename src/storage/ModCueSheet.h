#pragma once
// CUE sheets: one song record per track, each a byte section of an audio file (2352 bytes a CD
// frame, 176400 a second).

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "model/clsItem.h"

namespace ModCueSheet {

constexpr int kBytesPerFrame = 2352;

// The command-line splitting rule: blanks separate tokens; a double-quoted part is one token
// without its quotes; backslashes are literal except in runs right before a quote, where each
// pair gives one backslash and an odd one makes the quote literal. An unterminated quote runs to
// the end of the line.
QStringList SplitCommandLine(const QString& line);

// "mm:ss:ff" as a byte position; 0 unless the text is three whole numbers that give a position
// a record can hold (clsItem::MaxPosition).
qint64 SheetTimeBytes(const QString& cueTime);

// What opening an audio file tells the sheet reader.
struct StreamInfo {
  bool opened = false;
  qint64 lengthBytes = 0;
  qint64 fileSize = 0;
  std::int32_t samples = 0;
  std::int16_t bitRate = 0;
  std::int16_t channels = 0;
};
using Opener = std::function<StreamInfo(const QString& path)>;
using Resolver = std::function<QString(const QString& path)>;

// Opens the file once with the audio library and closes it again.
StreamInfo OpenAudio(const QString& path);
// Sheets often name a file that was converted later (cd.wav beside cd.flac): when `path` does not
// exist and exactly one file of the same base name with a supported extension stands beside it,
// that file; otherwise `path` unchanged.
QString ResolveConverted(const QString& path);

// The lines of a sheet between two TRACK lines. The start time stays out of the song record,
// which never holds it.
struct WorkingRecord {
  clsItem item;
  QString CueTime;  // the INDEX 01 time as the sheet writes it, "mm:ss:ff"
};

// Record 0 holds the lines before the first TRACK, record k the lines after the k-th TRACK line;
// Track holds the number on the TRACK line that closed the record (record 0 starts with "0").
std::vector<WorkingRecord> ReadWorkingRecords(const QStringList& lines, const QString& sheetPath);
// The tracks, in order; tracks whose file comes out empty are left out. A track's Time is its own
// length (0 when unknown) and its FileSize its share of its file's bytes.
std::vector<ItemPtr> BuildTracks(const std::vector<WorkingRecord>& working, const Opener& open,
                                 const Resolver& resolve);
// The whole import: nothing when the sheet is missing or has no tracks.
std::vector<ItemPtr> ReadCueSheet(const QString& path);
// The tracks of the sheet inside the image at `path` (EmbeddedCueSheet), every one of them a
// section of that image whatever FILE the sheet names; nothing when it holds none.
std::vector<ItemPtr> ReadEmbeddedSheet(const QString& path, const Opener& open = OpenAudio);

}  // namespace ModCueSheet
