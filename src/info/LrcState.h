#pragma once
// The lyrics of the playing song as the window shows them: the loaded timeline, the current line
// for a play position, the user's shift, and the geometry of the scrolling panel and of the
// highlight overlay, as data that the window paints. One object, owned by the main window (or
// by the tool, test or fuzzer that shows lyrics) and handed to whatever shows them.

#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "info/modLrc.h"

namespace modLrc {

class LrcState {
 public:
  // Entries 0 .. LrcCount - 1 are the shown lines, sorted by time; entry LrcCount is the end
  // marker, whose time ends the last line and whose text is never shown. Counts are 32-bit: a
  // file of any length keeps every line.
  std::vector<LrcLine> LrcLines;
  int LrcCount = 0;
  int LrcCurrent = 0;  // -1 before the first line, LrcCount past the end
  double LrcLastPos = 0;
  bool LrcLoaded = false;
  double LrcOffset = 0;  // seconds added to the play position; 0 after every load
  // Where the loaded lyrics came from: "file", "sylt", "uslt", "vorbis", "ape", "mp4"; "none".
  QString LrcSource = QStringLiteral("none");
  // How the lyrics are shown: copies of Setting.ini's KaraOK, LrcTraditional and ShowTranslation
  // (1 on), which the settings own; the owner of this object hands them down whenever they change.
  int KaraOK = 0;
  int LrcTraditional = 0;
  // 1: the translations of bilingual lyrics shown beneath their lines.
  int ShowTranslation = 1;
  // The loaded lyrics carry no times: their lines are a static text from the top of the song
  // area, never highlighted, scrolled only by the user. Every StartTime is 0 and no line is
  // current.
  bool LrcPlain = false;
  // The most translations one line of the loaded lyrics carries, up to MaxTranslationRows.
  int LrcTranslationRows = 0;

  // From one line's top to the next: a row, and room for the translations while they are shown.
  int RowPitch() const;

  // Resets, reads and parses the file; true (and LrcLoaded) when it gave at least one line.
  // `choice` names the encoding chosen for the song (LegacyText), empty to tell it from the bytes.
  bool LoadLrc(const QString& lrcPath, const QString& choice = QString());
  // The same over lines already read.
  bool LoadLrcLines(const QStringList& lines);
  // Plain lyrics over lines already read (LrcPlain): every line that is not a tag ("[ar:...]"),
  // blank lines kept between the others; false when no text is left.
  bool LoadPlainLines(const QStringList& lines);
  // The song's lyrics as ReadLyrics finds them, read here and now; with LrcTraditional on, in
  // Traditional characters (Taiwan phrases).
  bool LoadLyrics(const QString& lrcPath, const QString& songFile, const QString& choice = QString());
  // Makes lyrics read elsewhere (on any thread) the loaded ones; true when they have lines.
  bool Show(ReadLyrics&& read);
  // Loads the lyrics of the last LoadLyrics or Show again (after a change of LrcTraditional),
  // keeping the offset; false when there were none.
  bool ReloadLyrics();
  void ResetLrc();
  // Appends the entries of one line of the file to the loaded lines.
  void ParseLrcLine(const QString& line);
  // Updates LrcCurrent for pos (seconds); false when no timed lyrics are loaded. The caller passes
  // restart false; it is set when the search had to start over.
  bool FindLrcLine(double pos, bool& restart);

  // The panel placed just below the visible part of the song area (plain lyrics: at its top).
  LrcLayout LayoutLrc(int areaWidth, int areaHeight) const;
  // The rows of a panel at `panelTop` that lie wholly inside a song area `areaHeight` high, first
  // and last; a row cut by the area's edge is not drawn. Empty (first > last) when none does.
  std::pair<int, int> WholeRows(int panelTop, int areaHeight, int rowCount) const;
  // Where plain lyrics go after `notches` of the mouse wheel (positive: towards the first line),
  // whole rows at a time, from the first line at the top to the last line in view.
  int ScrolledPanelTop(int panelTop, int notches, int areaHeight) const;

  // Nothing when the panel and the overlay stay as they are (no lyrics, or before the first
  // line). `measureWidth` gives the width in pixels of a text in the main window's own font. A
  // line with word times is highlighted word by word, measured by `measureLyricWidth` (the lyric
  // font the words are drawn in; `measureWidth` when not given), so that the highlight meets the
  // words.
  std::optional<LrcFrame> ShowLrcAt(double pos, int areaWidth, int areaHeight,
                                    const std::function<double(const QString&)>& measureWidth,
                                    const std::function<double(const QString&)>& measureLyricWidth = {});
  // The playback seconds from `pos` until the frame that ShowLrcAt gave for `pos` (and
  // `areaWidth`) next moves a pixel: the panel's scroll (a row's pitch over the line) or the next
  // line, and in karaoke mode the sweep (0 for a line with word times, whose words sweep at their
  // own pace).
  double SecondsToNextMove(double pos, int areaWidth, const LrcFrame& frame,
                           const std::function<double(const QString&)>& measureWidth) const;
  // The position in seconds of the song (from the start of a CUE track, as the seek bar counts)
  // at which the shown line `row` begins, the lyric offset taken into account; nothing for a row
  // that is not a line, and for plain lyrics.
  std::optional<double> SeekTimeOfRow(int row) const;
  // How much of the text of `frame` (its width `textWidth` in the font the panel draws it in,
  // centred across `areaWidth`) the highlight covers, 0 to 1: the same sweep drawn elsewhere at
  // another size covers the same part of the line.
  double SweepFraction(const LrcFrame& frame, int areaWidth, double textWidth) const;

  // The lyrics as plain text: one line per entry, its translations beneath it; empty when none
  // are loaded.
  QString PlainText() const;

  // The lyric menu (LrcMenuCommand): karaoke toggles KaraOK (the caller stores it in the
  // settings), the others shift LrcOffset. Other numbers change nothing.
  void RunMenuCommand(int command);
  bool KaraokeOn() const;

 private:
  // T(i), with the entries beyond the end marker infinitely late; inline: every tick calls it in
  // a loop.
  inline double T(int i) const;
  void Install(LrcTimeline&& t);
  void ShowNone();

  // What the last LoadLyrics or Show read, for ReloadLyrics.
  QString m_lastLrcPath, m_lastSongFile, m_lastChoice;
};

}  // namespace modLrc
