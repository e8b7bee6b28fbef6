#pragma once
// Time-synchronised lyrics of the playing song: the timeline read from the .lrc file beside it,
// the current line for a play position, and the geometry of the scrolling panel and of the
// highlight overlay, as data that the window paints.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace modLrc {

// One timed word of an enhanced line ("<01:02.50>word"): its text sits at From, Length in the
// line's shown text.
struct LrcWord {
  QString Text;
  float StartTime = 0.0f;
  qsizetype From = 0, Length = 0;
};

struct LrcLine {
  QString LyricText;
  float StartTime = 0.0f;      // seconds from the start of the file
  std::vector<LrcWord> Words;  // empty unless the line carries word times
};

// Entries 0 .. LrcCount - 1 are the shown lines, sorted by time; entry LrcCount is the end
// marker, whose time ends the last line and whose text is never shown. Counts are 32-bit: a file
// of any length keeps every line.
extern std::vector<LrcLine> LrcLines;
extern int LrcCount;
extern int LrcCurrent;  // -1 before the first line, LrcCount past the end
extern double LrcLastPos;
extern bool LrcLoaded;
extern double LrcOffset;  // seconds added to the play position; 0 after every load
// Where the loaded lyrics came from: "file", "sylt", "uslt", "vorbis", "ape", "mp4"; "none".
extern QString LrcSource;

constexpr int RowHeight = 20;
// How long the only line of a one-line file lasts, and the duration the end marker scrolls by.
constexpr double LoneLineSeconds = 10.0;
constexpr double EndMarkerSeconds = 10.0;

// The song's path with the extension of its last component replaced by ".lrc".
QString LrcPathOf(const QString& songFile);

// Resets, reads and parses the file; true (and LrcLoaded) when it gave at least one line.
// `choice` names the encoding chosen for the song (LegacyText), empty to tell it from the bytes.
bool LoadLrc(const QString& lrcPath, const QString& choice = QString());
// The same over lines already read.
bool LoadLrcLines(const QStringList& lines);
// The song's lyrics: the lyrics file `lrcPath` when it gives lines, otherwise the first lyrics of
// the song's tags that give timed lines. With LrcTraditional on, the loaded texts are shown in
// Traditional characters (Taiwan phrases). `choice` as for LoadLrc, for the file and the tags.
bool LoadLyrics(const QString& lrcPath, const QString& songFile, const QString& choice = QString());
// Loads the lyrics of the last LoadLyrics again (after a change of LrcTraditional), keeping the
// offset; false when there were none.
bool ReloadLyrics();
void ResetLrc();
// Appends the entries of one line of the file.
void ParseLrcLine(const QString& line);
// Seconds of one time tag's text ("01:23.45"); parts that are not numbers count nothing.
float LrcTimeOf(const QString& tag);
// Updates LrcCurrent for pos (seconds); false when no lyrics are loaded. The caller passes
// restart false; it is set when the search had to start over.
bool FindLrcLine(double pos, bool& restart);

struct LrcRow {
  int top = 0;
  QString text;
};
// The panel placed just below the visible part of the song area, one row per entry (the end
// marker's row included, outside the panel's height).
struct LrcLayout {
  int panelLeft = 0, panelTop = 0, panelWidth = 0, panelHeight = 0;
  std::vector<LrcRow> rows;
};
LrcLayout LayoutLrc(int areaWidth, int areaHeight);

// What one lyric tick shows: the panel's top and the highlight overlay over the current row.
struct LrcFrame {
  int current = 0;
  double panelTop = 0;
  int overlayLeft = 0, overlayTop = 0, overlayHeight = RowHeight;
  double overlayWidth = 0;
  QString text;
  bool endMarker = false;  // past the end: nothing is highlighted
};
// Nothing when the panel and the overlay stay as they are (no lyrics, or before the first
// line). `measureWidth` gives the width in pixels of a text in the main window's own font. A line
// with word times is highlighted word by word, measured by `measureLyricWidth` (the lyric font the
// words are drawn in; `measureWidth` when not given), so that the highlight meets the words.
std::optional<LrcFrame> ShowLrcAt(double pos, int areaWidth, int areaHeight,
                                  const std::function<double(const QString&)>& measureWidth,
                                  const std::function<double(const QString&)>& measureLyricWidth = {});

// The position in seconds of the song (from the start of a CUE track, as the seek bar counts) at
// which the shown line `row` begins, the lyric offset taken into account; nothing for a row that
// is not a line.
std::optional<double> SeekTimeOfRow(int row);

// The lyric menu: 1 toggles karaoke mode (written to Setting.ini at once), 2 makes the lyrics
// come half a second later, 3 half a second earlier. Other numbers change nothing.
enum LrcMenuCommand { CmdKaraoke = 1, CmdLater = 2, CmdEarlier = 3 };
void RunMenuCommand(int command);
bool KaraokeOn();

}  // namespace modLrc
