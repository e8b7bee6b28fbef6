#pragma once
// Time-synchronised lyrics: the timeline read from the .lrc file beside a song or from its tags,
// and the values that the shown lyrics (LrcState) give the window to paint.

#include <QString>
#include <QStringList>
#include <functional>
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

constexpr int RowHeight = 20;
// Each translation shown adds a row of this height beneath its line.
constexpr int TranslationHeight = 16;
constexpr int MaxTranslationRows = 2;
// Rows that one notch of the mouse wheel scrolls plain lyrics by.
constexpr int WheelRows = 3;
// How long the only line of a one-line file lasts, and the duration the end marker scrolls by.
constexpr double LoneLineSeconds = 10.0;
constexpr double EndMarkerSeconds = 10.0;

// The song's path with the extension of its last component replaced by ".lrc".
QString LrcPathOf(const QString& songFile);

// One parse, kept apart from the shown lyrics until it is complete, so that a file of a million
// lines can be read on a thread of its own while the window shows the lyrics it has.
struct LrcTimeline {
  std::vector<LrcLine> lines;  // the shown lines and the end marker
  int count = 0;               // LrcCount once shown
  bool plain = false;          // lines without times: a still text
  int translationRows = 0;     // LrcTranslationRows once shown
};

// The sorted lines of a file already read and their end marker; nothing when no line has text
// to show.
std::optional<LrcTimeline> ParseLrcLines(const QStringList& lines);
// Plain lyrics (lines without times): every line that is not a tag ("[ar:...]"), one blank line
// kept between verses; nothing when no text is left.
std::optional<LrcTimeline> ParsePlainLines(const QStringList& lines);
// The lyrics file read and parsed; nothing when it is missing or gives no line. `choice` names
// the encoding chosen for the song (LegacyText), empty to tell it from the bytes.
std::optional<LrcTimeline> ParseLrcFile(const QString& lrcPath, const QString& choice = QString());
// Appends the entries of one line of the file. An "[offset:ms]" tag adds nothing: the load
// applies it to every time of the file.
void ParseLrcLineInto(LrcTimeline& t, const QString& line);

// The song's lyrics: the lyrics file `lrcPath` when it gives timed lines, otherwise the first
// lyrics of the song's tags that do; failing both, the first of them (the file first) that holds
// plain text. With `traditional`, the texts are turned into Traditional characters (Taiwan
// phrases). `choice` names the encoding for the file and the tags. The reading touches no shown
// lyrics and so may run on any thread; LrcState::Show makes the result the loaded lyrics on the
// thread that shows them.
class ReadLyrics {
 public:
  ReadLyrics(const QString& lrcPath, const QString& songFile, bool traditional,
             const QString& choice = QString());
  QString LrcPath() const { return m_lrcPath; }
  QString SongFile() const { return m_songFile; }
  QString Choice() const { return m_choice; }
  QString Source() const { return m_source; }
  // The lines read (once; a second call gives none).
  std::optional<LrcTimeline> Take() { return std::exchange(m_parsed, std::nullopt); }

 private:
  QString m_lrcPath, m_songFile, m_choice, m_source;
  std::optional<LrcTimeline> m_parsed;
};

// The milliseconds of the file's "[offset:...]" tags, 0 without one. Positive makes every line
// come earlier.
double FileOffsetMs(const QStringList& lines);
// Seconds of one time tag's text ("01:23.45"); parts that are not numbers count nothing.
float LrcTimeOf(const QString& tag);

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
// What one lyric tick shows: the panel's top and the highlight overlay over the current row.
struct LrcFrame {
  int current = 0;
  double panelTop = 0;
  int overlayLeft = 0, overlayTop = 0, overlayHeight = RowHeight;
  double overlayWidth = 0;
  QString text;
  bool endMarker = false;  // past the end: nothing is highlighted
};

// The lyric menu: 1 toggles karaoke mode (KaraOK), 2 makes the lyrics come half a second later,
// 3 half a second earlier, 4 takes the song's shift away.
enum LrcMenuCommand { CmdKaraoke = 1, CmdLater = 2, CmdEarlier = 3, CmdResetShift = 4 };

}  // namespace modLrc
