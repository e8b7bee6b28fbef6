#include "info/modLrc.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>

#include "info/TagLyrics.h"
#include "platform/ChineseConverter.h"
#include "platform/RegularFile.h"
#include "storage/ModTextFile.h"

namespace modLrc {

std::vector<LrcLine> LrcLines;
int LrcCount = 0;
int LrcCurrent = 0;
double LrcLastPos = 0;
bool LrcLoaded = false;
double LrcOffset = 0;
QString LrcSource = QStringLiteral("none");
int KaraOK = 0;
int LrcTraditional = 0;
int ShowTranslation = 1;
bool LrcPlain = false;
int LrcTranslationRows = 0;

namespace {

// T(i), with the entries beyond the end marker infinitely late.
double T(int i) {
  if (i < 0) return -std::numeric_limits<double>::infinity();
  if (i > LrcCount || i >= int(LrcLines.size())) return std::numeric_limits<double>::infinity();
  return double(LrcLines[size_t(i)].StartTime);
}

// A decimal number with optional blanks around it and an optional sign; no exponent.
bool ReadNumber(const QString& text, double& value) {
  const QString t = text.trimmed();
  qsizetype i = 0;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ++i;
  int digits = 0;
  bool dot = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= u'0' && t[i] <= u'9')
      ++digits;
    else if (t[i] == u'.' && !dot)
      dot = true;
    else
      return false;
  }
  if (digits == 0) return false;
  bool ok = false;
  value = t.toDouble(&ok);
  return ok && std::isfinite(value);
}

void SpacesTrimmed(QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b] == u' ') ++b;
  while (e > b && s[e - 1] == u' ') --e;
  s = s.mid(b, e - b);
}

// "<mm:ss.xx>" at `at`: its length and time; 0 when the text there is no word time.
qsizetype WordTagAt(const QString& text, qsizetype at, float& time) {
  const qsizetype close = text.indexOf(u'>', at + 1);
  if (close < 0) return 0;
  const QString inner = text.mid(at + 1, close - at - 1);
  bool colon = false, digit = false;
  for (QChar c : inner) {
    if (c == u':')
      colon = true;
    else if (c.isDigit())
      digit = true;
    else if (c != u'.')
      return 0;
  }
  if (!colon || !digit) return 0;
  time = LrcTimeOf(inner);
  return close - at + 1;
}

// Splits an enhanced line's text into its words; the shown text loses the word times, and the
// blank on each side of a time collapses to one.
void ReadWords(LrcLine& line) {
  const QString raw = line.LyricText;
  std::vector<std::pair<float, QString>> pieces{{line.StartTime, QString()}};
  bool any = false;
  for (qsizetype i = 0; i < raw.size();) {
    float time = 0;
    const qsizetype len = raw[i] == u'<' ? WordTagAt(raw, i, time) : 0;
    if (len) {
      pieces.push_back({time, QString()});
      any = true;
      i += len;
    } else {
      pieces.back().second += raw[i++];
    }
  }
  if (!any) return;
  if (pieces.front().second.trimmed().isEmpty()) pieces.erase(pieces.begin());
  QString shown;
  for (auto& [time, piece] : pieces) {
    QString p = piece;
    if (shown.isEmpty() || shown.endsWith(u' '))
      while (p.startsWith(u' ')) p.remove(0, 1);
    const QString word = p.trimmed();
    const qsizetype from = shown.size() + p.indexOf(word);
    line.Words.push_back({word, time, word.isEmpty() ? shown.size() : from, word.size()});
    shown += p;
  }
  while (shown.endsWith(u' ')) shown.chop(1);
  line.LyricText = shown;
}

// Shows the texts in Traditional characters; a word line converts piece by piece so that its
// words keep their places.
void ToTraditional(LrcLine& line, const ChineseConverter& converter) {
  if (line.Words.empty()) {
    line.LyricText = converter.Convert(line.LyricText);
    return;
  }
  const QString old = line.LyricText;
  QString shown;
  qsizetype at = 0;
  for (LrcWord& w : line.Words) {
    shown += converter.Convert(old.mid(at, w.From - at));
    at = w.From + w.Length;
    w.Text = converter.Convert(w.Text);
    w.From = shown.size();
    w.Length = w.Text.size();
    shown += w.Text;
  }
  shown += converter.Convert(old.mid(at));
  line.LyricText = shown;
}

// Beyond an hour an offset is damage, not timing: it is left out.
constexpr double kMaxFileOffsetMs = 3600.0 * 1000.0;

// "offset:+500" (any case, blanks allowed): the value in milliseconds.
bool OffsetTag(const QString& tag, double& ms) {
  const QString t = tag.trimmed();
  if (!t.startsWith(QStringLiteral("offset:"), Qt::CaseInsensitive)) return false;
  if (!ReadNumber(t.mid(7), ms) || std::abs(ms) > kMaxFileOffsetMs) ms = 0;
  return true;
}

}  // namespace

QString LrcPathOf(const QString& songFile) {
  const qsizetype slash = songFile.lastIndexOf(u'/');
  const qsizetype dot = songFile.lastIndexOf(u'.');
  return (dot > slash ? songFile.left(dot) : songFile) + QStringLiteral(".lrc");
}

int RowPitch() { return RowHeight + (ShowTranslation == 1 ? TranslationHeight * LrcTranslationRows : 0); }

void ResetLrc() {
  LrcLines.clear();
  LrcPlain = false;
  LrcTranslationRows = 0;
  LrcLastPos = 0;
  LrcCount = 0;
  LrcCurrent = 0;
}

float LrcTimeOf(const QString& tag) {
  const QStringList parts = tag.split(u':');
  const qsizetype m = parts.size() - 1;
  float total = 0.0f;
  for (qsizetype i = 0; i <= m; ++i) {
    double v = 0;
    if (!ReadNumber(parts[i], v)) continue;
    // The term is added at full precision and only the sum is rounded to 32 bits: rounding the
    // term first as well shifts some times by one step (01:08.02 would read 68.0200043).
    total = float(double(total) + std::pow(60.0, double(m - i)) * v);
  }
  // A tag of very many fields overflows; it reads as no time at all.
  return std::isfinite(total) ? total : 0.0f;
}

namespace {

// One parse, kept apart from the shown lyrics until it is complete, so that a file of a million
// lines can be read on a thread of its own while the window shows the lyrics it has.
struct Timeline {
  std::vector<LrcLine> lines;
  int count = 0;
  bool plain = false;       // lines without times: a still text
  int translationRows = 0;  // LrcTranslationRows once shown
};

void ParseInto(Timeline& t, const QString& line) {
  QString s = line;
  s.remove(u'\t');
  s.remove(QChar(u'\0'));
  s.remove(u'\r');
  s.remove(u'\n');
  const QStringList parts = s.split(u']');
  const qsizetype n = parts.size() - 1;
  if (n == 0) return;
  if (!parts[0].contains(u':')) return;
  const QString& text = parts[n];
  for (qsizetype i = 0; i < n; ++i) {
    QString tag = parts[i];
    tag.remove(u'[');
    if (double ms; OffsetTag(tag, ms)) continue;
    const float time = LrcTimeOf(tag);
    if (std::nearbyint(time) == 0.0f && text.isEmpty()) continue;  // halves to even
    t.lines.resize(size_t(t.count));
    LrcLine entry{text, time, {}, {}};
    if (text.contains(u'<')) ReadWords(entry);
    t.lines.push_back(std::move(entry));
    ++t.count;
  }
}

// Entries of equal time are one line: the original is the one with word times, else the first
// with text (file order); the other texts are its translations, empty ones dropped.
void PairTranslations(Timeline& t) {
  std::vector<LrcLine>& lines = t.lines;
  std::vector<LrcLine> paired;
  paired.reserve(lines.size());
  for (size_t i = 0; i < lines.size();) {
    size_t j = i;
    while (j < lines.size() && lines[j].StartTime == lines[i].StartTime) ++j;
    size_t original = j;
    for (size_t k = i; k < j && original == j; ++k)
      if (!lines[k].Words.empty()) original = k;
    for (size_t k = i; k < j && original == j; ++k)
      if (!lines[k].LyricText.isEmpty()) original = k;
    if (original == j) original = i;
    LrcLine entry = std::move(lines[original]);
    for (size_t k = i; k < j; ++k)
      if (k != original && !lines[k].LyricText.isEmpty()) entry.Translations << lines[k].LyricText;
    t.translationRows =
        std::max(t.translationRows, std::min<int>(int(entry.Translations.size()), MaxTranslationRows));
    paired.push_back(std::move(entry));
    i = j;
  }
  lines = std::move(paired);
  t.count = int(lines.size());
}

}  // namespace

double FileOffsetMs(const QStringList& lines) {
  double offset = 0;
  for (const QString& line : lines) {
    if (!line.contains(QStringLiteral("offset:"), Qt::CaseInsensitive)) continue;
    const QStringList parts = line.split(u']');
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
      QString tag = parts[i];
      tag.remove(u'[');
      if (double ms; OffsetTag(tag, ms)) offset = ms;  // the last one holds
    }
  }
  return offset;
}

namespace {

// The sorted lines and their end marker; nothing when no line has text to show.
std::optional<Timeline> ParseLines(const QStringList& lines) {
  Timeline t;
  for (QString line : lines) {
    SpacesTrimmed(line);
    if (!line.isEmpty()) ParseInto(t, line);
  }
  if (t.count == 0) return std::nullopt;
  t.lines.resize(size_t(t.count));
  if (const double ms = FileOffsetMs(lines); ms != 0) {
    const float shift = float(ms / 1000.0);
    for (LrcLine& l : t.lines) {
      l.StartTime -= shift;
      for (LrcWord& w : l.Words) w.StartTime -= shift;
    }
  }
  std::stable_sort(t.lines.begin(), t.lines.end(),
                   [](const LrcLine& a, const LrcLine& b) { return a.StartTime < b.StartTime; });
  PairTranslations(t);
  const LrcLine& last = t.lines.back();
  if (!last.LyricText.isEmpty()) {
    float end;
    if (t.count >= 2)
      end = 2.0f * last.StartTime - t.lines[size_t(t.count - 2)].StartTime;
    else
      end = float(double(last.StartTime) + LoneLineSeconds);
    t.lines.push_back({QString(), end, {}, {}});
  } else {
    --t.count;
  }
  // A file of time tags without any text leaves nothing to show: no lyrics, so that the song
  // area shows the picture and the song text instead of an empty panel.
  if (t.count == 0) return std::nullopt;
  return t;
}

std::optional<Timeline> ParseFile(const QString& lrcPath, const QString& choice) {
  if (!RegularFile::Exists(lrcPath)) return std::nullopt;
  return ParseLines(ModTextFile::ReadTextFile(lrcPath, choice).lines);
}

void Show(Timeline&& t) {
  ResetLrc();
  LrcOffset = 0;
  LrcLines = std::move(t.lines);
  LrcCount = t.count;
  LrcPlain = t.plain;
  LrcTranslationRows = t.translationRows;
  LrcLoaded = true;
}

void ShowNone() {
  ResetLrc();
  LrcOffset = 0;
  LrcLoaded = false;
}

QString g_lastLrcPath, g_lastSongFile, g_lastChoice;

}  // namespace

void ParseLrcLine(const QString& line) {
  Timeline t{std::move(LrcLines), LrcCount};
  ParseInto(t, line);
  LrcLines = std::move(t.lines);
  LrcCount = t.count;
}

bool LoadLrcLines(const QStringList& lines) {
  std::optional<Timeline> t = ParseLines(lines);
  if (!t) {
    ShowNone();
    return false;
  }
  Show(std::move(*t));
  return true;
}

namespace {

// A line that is all tag, such as "[ar:Someone]" or a bare time: what a plain text leaves out.
bool IsTagLine(const QString& line) {
  if (!line.startsWith(u'[')) return false;
  const qsizetype close = line.indexOf(u']');
  return close > 0 && line.left(close).contains(u':');
}

// Every line that is not a tag, one blank line between verses; nothing when no line is left.
std::optional<Timeline> PlainLines(const QStringList& lines) {
  QStringList shown;
  for (QString line : lines) {
    line.remove(QChar(u'\0'));
    line.remove(u'\r');
    line.remove(u'\n');
    line.replace(u'\t', u' ');
    SpacesTrimmed(line);
    if (IsTagLine(line)) continue;
    if (line.isEmpty() && (shown.isEmpty() || shown.back().isEmpty())) continue;  // one blank between
    shown << line;
  }
  while (!shown.isEmpty() && shown.back().isEmpty()) shown.removeLast();
  if (shown.isEmpty()) return std::nullopt;
  Timeline t;
  t.lines.reserve(size_t(shown.size()) + 1);
  for (const QString& line : shown) t.lines.push_back({line, 0.0f, {}, {}});
  t.count = int(t.lines.size());
  t.lines.push_back({QString(), 0.0f, {}, {}});  // the end marker, as timed lyrics have
  t.plain = true;
  return t;
}

}  // namespace

bool LoadPlainLines(const QStringList& lines) {
  std::optional<Timeline> t = PlainLines(lines);
  if (!t) {
    ShowNone();
    return false;
  }
  Show(std::move(*t));
  return true;
}

bool LoadLrc(const QString& lrcPath, const QString& choice) {
  std::optional<Timeline> t = ParseFile(lrcPath, choice);
  if (!t) {
    ShowNone();
    return false;
  }
  Show(std::move(*t));
  return true;
}

struct ReadLyrics::Parsed : Timeline {};

ReadLyrics::ReadLyrics(const QString& lrcPath, const QString& songFile, bool traditional,
                       const QString& choice)
    : m_lrcPath(lrcPath), m_songFile(songFile), m_choice(choice) {
  const ModTextFile::TextLines file =
      RegularFile::Exists(lrcPath) ? ModTextFile::ReadTextFile(lrcPath, choice) : ModTextFile::TextLines();
  std::optional<Timeline> t = ParseLines(file.lines);
  m_source = t ? QStringLiteral("file") : QStringLiteral("none");
  std::vector<TagLyrics::Candidate> tags;
  if (!t) {
    tags = TagLyrics::Read(songFile, choice);
    for (const TagLyrics::Candidate& c : tags) {
      if ((t = ParseLines(c.lines))) {
        m_source = c.source;
        break;
      }
    }
  }
  // Text without times is still the song's words: shown as it stands when nothing is timed.
  if (!t) {
    tags.insert(tags.begin(), {QStringLiteral("file"), file.lines, file.encoding, file.confidence});
    for (const TagLyrics::Candidate& c : tags) {
      if ((t = PlainLines(c.lines))) {
        m_source = c.source;
        break;
      }
    }
  }
  if (t && traditional) {
    static const ChineseConverter converter(ChineseConverter::SimplifiedToTaiwan);
    for (int i = 0; i < t->count; ++i) {
      LrcLine& line = t->lines[size_t(i)];
      ToTraditional(line, converter);
      for (QString& text : line.Translations) text = converter.Convert(text);
    }
  }
  if (t) m_parsed = std::make_shared<Parsed>(Parsed{std::move(*t)});
}

bool ReadLyrics::Show() {
  g_lastLrcPath = m_lrcPath;
  g_lastSongFile = m_songFile;
  g_lastChoice = m_choice;
  LrcSource = m_source;
  if (!m_parsed) {
    ShowNone();
    return false;
  }
  modLrc::Show(std::move(*m_parsed));
  m_parsed.reset();
  return true;
}

bool LoadLyrics(const QString& lrcPath, const QString& songFile, const QString& choice) {
  return ReadLyrics(lrcPath, songFile, LrcTraditional == 1, choice).Show();
}

bool ReloadLyrics() {
  if (!LrcLoaded) return false;
  const double offset = LrcOffset;
  const bool loaded = LoadLyrics(g_lastLrcPath, g_lastSongFile, g_lastChoice);
  LrcOffset = offset;
  return loaded;
}

bool FindLrcLine(double pos, bool& restart) {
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

LrcLayout LayoutLrc(int areaWidth, int areaHeight) {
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

std::pair<int, int> WholeRows(int panelTop, int areaHeight, int rowCount) {
  // Row i spans panelTop + pitch * i up to pitch further: in whole when it starts at or below 0
  // and ends at or above the area's bottom.
  const int pitch = RowPitch();
  const int first = panelTop >= 0 ? 0 : (-panelTop + pitch - 1) / pitch;
  const int room = areaHeight - panelTop;
  const int last = room < pitch ? -1 : room / pitch - 1;
  return {first, std::min(last, rowCount - 1)};
}

int ScrolledPanelTop(int panelTop, int notches, int areaHeight) {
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

bool KaraokeOn() { return KaraOK == 1; }

std::optional<LrcFrame> ShowLrcAt(double pos, int areaWidth, int areaHeight,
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

double SecondsToNextMove(double pos, int areaWidth, const LrcFrame& frame,
                         const std::function<double(const QString&)>& measureWidth) {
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

std::optional<double> SeekTimeOfRow(int row) {
  if (!LrcLoaded || LrcPlain || row < 0 || row >= LrcCount) return std::nullopt;
  return std::max(0.0, double(LrcLines[size_t(row)].StartTime) - LrcOffset);
}

double SweepFraction(const LrcFrame& frame, int areaWidth, double textWidth) {
  if (frame.endMarker) return 0.0;
  if (!KaraokeOn() || textWidth <= 0) return 1.0;
  return std::clamp((frame.overlayWidth - (areaWidth - textWidth) / 2.0) / textWidth, 0.0, 1.0);
}

QString PlainText() {
  if (!LrcLoaded) return QString();
  QStringList out;
  for (int i = 0; i < LrcCount && i < int(LrcLines.size()); ++i) {
    out << LrcLines[size_t(i)].LyricText;
    out << LrcLines[size_t(i)].Translations;
  }
  return out.join(u'\n');
}

void RunMenuCommand(int command) {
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
