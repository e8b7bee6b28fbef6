#pragma once
// Time-synchronised lyrics of the playing song: the timeline read from the .lrc file beside it,
// the current line for a play position, and the geometry of the scrolling panel and of the
// highlight overlay, as data that the window paints.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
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
  // The other lines of the file at the same time: translations of LyricText, in file order.
  QStringList Translations;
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
// How the lyrics are shown, as Setting.ini's KaraOK and LrcTraditional give them: 1 on.
extern int KaraOK;
extern int LrcTraditional;
// 1: the translations of bilingual lyrics shown beneath their lines (Setting.ini's ShowTranslation).
extern int ShowTranslation;
// The loaded lyrics carry no times: their lines are a static text from the top of the song area,
// never highlighted, scrolled only by the user. Every StartTime is 0 and no line is current.
extern bool LrcPlain;
// The most translations one line of the loaded lyrics carries, up to MaxTranslationRows.
extern int LrcTranslationRows;

constexpr int RowHeight = 20;
// Each translation shown adds a row of this height beneath its line.
constexpr int TranslationHeight = 16;
constexpr int MaxTranslationRows = 2;
// Rows that one notch of the mouse wheel scrolls plain lyrics by.
constexpr int WheelRows = 3;
// How long the only line of a one-line file lasts, and the duration the end marker scrolls by.
constexpr double LoneLineSeconds = 10.0;
constexpr double EndMarkerSeconds = 10.0;

// From one line's top to the next: a row, and room for the translations while they are shown
// ([Setting] ShowTranslation).
int RowPitch();

// The song's path with the extension of its last component replaced by ".lrc".
QString LrcPathOf(const QString& songFile);

// Resets, reads and parses the file; true (and LrcLoaded) when it gave at least one line.
// `choice` names the encoding chosen for the song (LegacyText), empty to tell it from the bytes.
bool LoadLrc(const QString& lrcPath, const QString& choice = QString());
// The same over lines already read.
bool LoadLrcLines(const QStringList& lines);
// Plain lyrics over lines already read (LrcPlain): every line that is not a tag ("[ar:...]"),
// blank lines kept between the others; false when no text is left.
bool LoadPlainLines(const QStringList& lines);
// The song's lyrics: the lyrics file `lrcPath` when it gives timed lines, otherwise the first
// lyrics of the song's tags that do; failing both, the first of them (the file first) that holds
// plain text. With LrcTraditional on, the loaded texts are shown in Traditional characters
// (Taiwan phrases). `choice` as for LoadLrc, for the file and the tags.
bool LoadLyrics(const QString& lrcPath, const QString& songFile, const QString& choice = QString());
// LoadLyrics in two halves: the reading, which touches none of the shown lyrics and so may run on
// any thread, and the showing, on the thread that shows them.
class ReadLyrics {
 public:
  ReadLyrics(const QString& lrcPath, const QString& songFile, bool traditional,
             const QString& choice = QString());
  // Makes these the loaded lyrics (once; a second call shows none); true when they have lines.
  bool Show();
  QString SongFile() const { return m_songFile; }

 private:
  struct Parsed;
  QString m_lrcPath, m_songFile, m_choice, m_source;
  std::shared_ptr<Parsed> m_parsed;
};
// Loads the lyrics of the last LoadLyrics again (after a change of LrcTraditional), keeping the
// offset; false when there were none.
bool ReloadLyrics();
void ResetLrc();
// Appends the entries of one line of the file. An "[offset:ms]" tag adds nothing: the load
// applies it to every time of the file.
void ParseLrcLine(const QString& line);
// The milliseconds of the file's "[offset:...]" tags, 0 without one. Positive makes every line
// come earlier.
double FileOffsetMs(const QStringList& lines);
// Seconds of one time tag's text ("01:23.45"); parts that are not numbers count nothing.
float LrcTimeOf(const QString& tag);
// Updates LrcCurrent for pos (seconds); false when no timed lyrics are loaded. The caller passes
// restart false; it is set when the search had to start over.
bool FindLrcLine(double pos, bool& restart);

struct LrcRow {
  int top = 0;
  QString text;
  QStringList translations;  // empty while translations are not shown
};
// The panel placed just below the visible part of the song area (plain lyrics: at its top), one
// row per entry (the end marker's row included, outside the panel's height).
struct LrcLayout {
  int panelLeft = 0, panelTop = 0, panelWidth = 0, panelHeight = 0;
  std::vector<LrcRow> rows;
};
LrcLayout LayoutLrc(int areaWidth, int areaHeight);

// The rows of a panel at `panelTop` that lie wholly inside a song area `areaHeight` high, first
// and last; a row cut by the area's edge is not drawn. Empty (first > last) when none does.
std::pair<int, int> WholeRows(int panelTop, int areaHeight, int rowCount);
// Where plain lyrics go after `notches` of the mouse wheel (positive: towards the first line),
// whole rows at a time, from the first line at the top to the last line in view.
int ScrolledPanelTop(int panelTop, int notches, int areaHeight);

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

// The playback seconds from `pos` until the frame that ShowLrcAt gave for `pos` (and `areaWidth`) next moves
// a pixel: the panel's scroll (a row's pitch over the line) or the next line, and in karaoke mode the
// sweep (0 for a line with word times, whose words sweep at their own pace).
double SecondsToNextMove(double pos, int areaWidth, const LrcFrame& frame,
                         const std::function<double(const QString&)>& measureWidth);

// The position in seconds of the song (from the start of a CUE track, as the seek bar counts) at
// which the shown line `row` begins, the lyric offset taken into account; nothing for a row that
// is not a line, and for plain lyrics.
std::optional<double> SeekTimeOfRow(int row);

// How much of the text of `frame` (its width `textWidth` in the font the panel draws it in, centred
// across `areaWidth`) the highlight covers, 0 to 1: the same sweep drawn elsewhere at another
// size covers the same part of the line.
double SweepFraction(const LrcFrame& frame, int areaWidth, double textWidth);

// The lyrics as plain text: one line per entry, its translations beneath it; empty when none are
// loaded.
QString PlainText();

// The lyric menu: 1 toggles karaoke mode (KaraOK; the caller stores it), 2 makes the lyrics
// come half a second later, 3 half a second earlier, 4 takes the song's shift away. Other
// numbers change nothing.
enum LrcMenuCommand { CmdKaraoke = 1, CmdLater = 2, CmdEarlier = 3, CmdResetShift = 4 };
void RunMenuCommand(int command);
bool KaraokeOn();

}  // namespace modLrc
