#include "info/LrcState.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace modLrc {

inline double LrcState::T(int i) const {
  if (i < 0) return -std::numeric_limits<double>::infinity();
  if (i > LrcCount || i >= int(LrcLines.size())) return std::numeric_limits<double>::infinity();
  return double(LrcLines[size_t(i)].StartTime);
}

int LrcState::RowPitch() const {
  return RowHeight + (ShowTranslation == 1 ? TranslationHeight * LrcTranslationRows : 0);
}

void LrcState::ResetLrc() {
  LrcLines.clear();
  LrcPlain = false;
  LrcTranslationRows = 0;
  LrcLastPos = 0;
  LrcCount = 0;
  LrcCurrent = 0;
}

void LrcState::Install(LrcTimeline&& t) {
  ResetLrc();
  LrcOffset = 0;
  LrcLines = std::move(t.lines);
  LrcCount = t.count;
  LrcPlain = t.plain;
  LrcTranslationRows = t.translationRows;
  LrcLoaded = true;
}

void LrcState::ShowNone() {
  ResetLrc();
  LrcOffset = 0;
  LrcLoaded = false;
}

void LrcState::ParseLrcLine(const QString& line) {
  LrcTimeline t{std::move(LrcLines), LrcCount};
  ParseLrcLineInto(t, line);
  LrcLines = std::move(t.lines);
  LrcCount = t.count;
}

bool LrcState::LoadLrcLines(const QStringList& lines) {
  std::optional<LrcTimeline> t = ParseLrcLines(lines);
  if (!t) {
    ShowNone();
    return false;
  }
  Install(std::move(*t));
  return true;
}

bool LrcState::LoadPlainLines(const QStringList& lines) {
  std::optional<LrcTimeline> t = ParsePlainLines(lines);
  if (!t) {
    ShowNone();
    return false;
  }
  Install(std::move(*t));
  return true;
}

bool LrcState::LoadLrc(const QString& lrcPath, const QString& choice) {
  std::optional<LrcTimeline> t = ParseLrcFile(lrcPath, choice);
  if (!t) {
    ShowNone();
    return false;
  }
  Install(std::move(*t));
  return true;
}

bool LrcState::Show(ReadLyrics&& read) {
  m_lastLrcPath = read.LrcPath();
  m_lastSongFile = read.SongFile();
  m_lastChoice = read.Choice();
  LrcSource = read.Source();
  std::optional<LrcTimeline> t = read.Take();
  if (!t) {
    ShowNone();
    return false;
  }
  Install(std::move(*t));
  return true;
}

bool LrcState::LoadLyrics(const QString& lrcPath, const QString& songFile, const QString& choice) {
  return Show(ReadLyrics(lrcPath, songFile, LrcTraditional == 1, choice));
}

bool LrcState::ReloadLyrics() {
  if (!LrcLoaded) return false;
  const double offset = LrcOffset;
  const bool loaded = LoadLyrics(m_lastLrcPath, m_lastSongFile, m_lastChoice);
  LrcOffset = offset;
  return loaded;
}

bool LrcState::FindLrcLine(double pos, bool& restart) {
  if (LrcCount == 0 || LrcPlain) return false;
  if (pos < LrcLastPos) restart = true;
  LrcLastPos = pos;
  if (pos > T(LrcCount)) {
    LrcCurrent = LrcCount;
    return true;
  }
  if (pos <= T(0)) {
    LrcCurrent = -1;
    return true;
  }
  if (!restart && pos <= T(LrcCurrent + 1)) return true;
  for (;;) {
    for (int i = restart ? 0 : LrcCurrent + 1; i <= LrcCount; ++i) {
      if (T(i) <= pos && pos < T(i + 1)) {
        LrcCurrent = i;
        return true;
      }
    }
    if (restart) {
      LrcCurrent = LrcCount;
      return true;
    }
    restart = true;
  }
}

LrcLayout LrcState::LayoutLrc(int areaWidth, int areaHeight) const {
  LrcLayout l;
  l.panelTop = LrcPlain ? 0 : areaHeight;
  l.panelWidth = areaWidth;
  const int pitch = RowPitch();
  l.panelHeight = pitch * LrcCount;
  const int rows = std::min<int>(LrcCount + 1, int(LrcLines.size()));
  const bool translations = ShowTranslation == 1;
  l.rows.reserve(size_t(std::max(rows, 1)));
  for (int i = 0; i < rows; ++i) {
    const LrcLine& line = LrcLines[size_t(i)];
    l.rows.push_back({pitch * i, line.LyricText,
                      translations ? line.Translations.mid(0, MaxTranslationRows) : QStringList()});
  }
  if (l.rows.empty()) l.rows.push_back({0, QString(), {}});  // row 0 always exists
  return l;
}

std::pair<int, int> LrcState::WholeRows(int panelTop, int areaHeight, int rowCount) const {
  // Row i spans panelTop + pitch * i up to pitch further: in whole when it starts at or below 0
  // and ends at or above the area's bottom.
  const int pitch = RowPitch();
  const int first = panelTop >= 0 ? 0 : (-panelTop + pitch - 1) / pitch;
  const int room = areaHeight - panelTop;
  const int last = room < pitch ? -1 : room / pitch - 1;
  return {first, std::min(last, rowCount - 1)};
}

int LrcState::ScrolledPanelTop(int panelTop, int notches, int areaHeight) const {
  const int inView = std::max(1, areaHeight / RowHeight);
  const int lastFirst = std::max(0, LrcCount - inView);
  const int first = std::clamp((-panelTop + RowHeight / 2) / RowHeight - notches * WheelRows, 0, lastFirst);
  return -RowHeight * first;
}

namespace {

// The highlighted width of a word line at `pos`: the words before the current one in full, and the
// current word over its own duration (up to the next word's time, the last one up to `lineEnd`).
double WordFill(const std::vector<LrcWord>& words, const QString& text, double pos, double lineEnd,
                const std::function<double(const QString&)>& measureWidth) {
  int current = -1;
  for (int i = 0; i < int(words.size()); ++i)
    if (double(words[size_t(i)].StartTime) <= pos) current = i;
  if (current < 0) return 0.0;
  const LrcWord& w = words[size_t(current)];
  const double end = current + 1 < int(words.size()) ? double(words[size_t(current) + 1].StartTime) : lineEnd;
  const double x0 = measureWidth(text.left(w.From));
  const double x1 = measureWidth(text.left(w.From + w.Length));
  const double d = end - double(w.StartTime);
  const double part = d > 0 ? std::clamp((pos - double(w.StartTime)) / d, 0.0, 1.0) : 1.0;
  return x0 + (x1 - x0) * part;
}

}  // namespace

bool LrcState::KaraokeOn() const { return KaraOK == 1; }

std::optional<LrcFrame> LrcState::ShowLrcAt(double pos, int areaWidth, int areaHeight,
                                            const std::function<double(const QString&)>& measureWidth,
                                            const std::function<double(const QString&)>& measureLyricWidth) {
  bool restart = false;
  if (!FindLrcLine(pos, restart) || LrcCurrent == -1) return std::nullopt;
  LrcFrame f;
  const int c = LrcCurrent;
  f.current = c;
  f.endMarker = c >= LrcCount;
  const double d = f.endMarker ? EndMarkerSeconds : T(c + 1) - T(c);
  const double elapsed = d > 0 ? (pos - T(c)) / d : 0.0;
  const int pitch = RowPitch();
  f.panelTop = areaHeight / 2.0 - double(pitch) * c - pitch * elapsed;
  f.overlayTop = pitch * c;
  f.text = c < int(LrcLines.size()) ? LrcLines[size_t(c)].LyricText : QString();
  if (KaraokeOn()) {
    const double cx = measureWidth ? measureWidth(f.text) : 0.0;
    const std::vector<LrcWord>* words = c < LrcCount ? &LrcLines[size_t(c)].Words : nullptr;
    if (words && !words->empty() && measureWidth) {
      const auto& measure = measureLyricWidth ? measureLyricWidth : measureWidth;
      const double lyricWidth = measure(f.text);
      f.overlayWidth =
          std::max(0.0, WordFill(*words, f.text, pos, T(c + 1), measure) + (areaWidth - lyricWidth) / 2.0);
    } else {
      // A text wider than the area would start the highlight left of the area's edge.
      f.overlayWidth = std::max(0.0, elapsed * cx * 1.4 + (areaWidth - cx) / 2.0);
    }
  } else {
    f.overlayWidth = areaWidth;
  }
  return f;
}

double LrcState::SecondsToNextMove(double pos, int areaWidth, const LrcFrame& frame,
                                   const std::function<double(const QString&)>& measureWidth) const {
  const int c = frame.current;
  const double d = frame.endMarker ? EndMarkerSeconds : T(c + 1) - T(c);
  double next = frame.endMarker ? std::numeric_limits<double>::infinity() : T(c + 1) - pos;
  if (d > 0 && std::isfinite(d)) {
    // The panel stands at the rounded top, which falls by a row's pitch over the line: it moves
    // when the top passes the next half pixel below it.
    const double boundary = std::ceil(frame.panelTop - 0.5) - 0.5;
    next = std::min(next, (frame.panelTop - boundary) / RowPitch() * d);
    if (KaraokeOn()) {
      if (c < LrcCount && !LrcLines[size_t(c)].Words.empty()) return 0;
      // The sweep as ShowLrcAt draws it, before its width is held at 0: it grows 1.4 times the
      // text's width over the line, and shows at its rounded width.
      const double cx = measureWidth ? measureWidth(frame.text) : 0.0;
      const double sweep = cx * 1.4;
      if (sweep > 0) {
        const double width = (pos - T(c)) / d * sweep + (areaWidth - cx) / 2.0;
        const double edge = width < 0 ? 0.5 : std::floor(width + 0.5) + 0.5;
        next = std::min(next, (edge - width) / sweep * d);
      }
    }
  }
  return std::max(0.0, next);
}

std::optional<double> LrcState::SeekTimeOfRow(int row) const {
  if (!LrcLoaded || LrcPlain || row < 0 || row >= LrcCount) return std::nullopt;
  return std::max(0.0, double(LrcLines[size_t(row)].StartTime) - LrcOffset);
}

double LrcState::SweepFraction(const LrcFrame& frame, int areaWidth, double textWidth) const {
  if (frame.endMarker) return 0.0;
  if (!KaraokeOn() || textWidth <= 0) return 1.0;
  return std::clamp((frame.overlayWidth - (areaWidth - textWidth) / 2.0) / textWidth, 0.0, 1.0);
}

QString LrcState::PlainText() const {
  if (!LrcLoaded) return QString();
  QStringList out;
  for (int i = 0; i < LrcCount && i < int(LrcLines.size()); ++i) {
    out << LrcLines[size_t(i)].LyricText;
    out << LrcLines[size_t(i)].Translations;
  }
  return out.join(u'\n');
}

void LrcState::RunMenuCommand(int command) {
  switch (command) {
    case CmdKaraoke:
      KaraOK = KaraOK == 1 ? 0 : 1;
      break;
    case CmdLater:
      LrcOffset -= 0.5;
      break;
    case CmdEarlier:
      LrcOffset += 0.5;
      break;
    case CmdResetShift:
      LrcOffset = 0;
      break;
    default:
      break;
  }
}

}  // namespace modLrc
