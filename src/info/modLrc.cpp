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

namespace {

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

void ParseLrcLineInto(LrcTimeline& t, const QString& line) {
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

namespace {

// Entries of equal time are one line: the original is the one with word times, else the first
// with text (file order); the other texts are its translations, empty ones dropped.
void PairTranslations(LrcTimeline& t) {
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

std::optional<LrcTimeline> ParseLrcLines(const QStringList& lines) {
  LrcTimeline t;
  for (QString line : lines) {
    SpacesTrimmed(line);
    if (!line.isEmpty()) ParseLrcLineInto(t, line);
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

std::optional<LrcTimeline> ParseLrcFile(const QString& lrcPath, const QString& choice) {
  if (!RegularFile::Exists(lrcPath)) return std::nullopt;
  return ParseLrcLines(ModTextFile::ReadTextFile(lrcPath, choice).lines);
}

namespace {

// A line that is all tag, such as "[ar:Someone]" or a bare time: what a plain text leaves out.
bool IsTagLine(const QString& line) {
  if (!line.startsWith(u'[')) return false;
  const qsizetype close = line.indexOf(u']');
  return close > 0 && line.left(close).contains(u':');
}

}  // namespace

std::optional<LrcTimeline> ParsePlainLines(const QStringList& lines) {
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
  LrcTimeline t;
  t.lines.reserve(size_t(shown.size()) + 1);
  for (const QString& line : shown) t.lines.push_back({line, 0.0f, {}, {}});
  t.count = int(t.lines.size());
  t.lines.push_back({QString(), 0.0f, {}, {}});  // the end marker, as timed lyrics have
  t.plain = true;
  return t;
}

ReadLyrics::ReadLyrics(const QString& lrcPath, const QString& songFile, bool traditional,
                       const QString& choice)
    : m_lrcPath(lrcPath), m_songFile(songFile), m_choice(choice) {
  const ModTextFile::TextLines file =
      RegularFile::Exists(lrcPath) ? ModTextFile::ReadTextFile(lrcPath, choice) : ModTextFile::TextLines();
  std::optional<LrcTimeline> t = ParseLrcLines(file.lines);
  m_source = t ? QStringLiteral("file") : QStringLiteral("none");
  std::vector<TagLyrics::Candidate> tags;
  if (!t) {
    tags = TagLyrics::Read(songFile, choice);
    for (const TagLyrics::Candidate& c : tags) {
      if ((t = ParseLrcLines(c.lines))) {
        m_source = c.source;
        break;
      }
    }
  }
  // Text without times is still the song's words: shown as it stands when nothing is timed.
  if (!t) {
    tags.insert(tags.begin(), {QStringLiteral("file"), file.lines, file.encoding, file.confidence});
    for (const TagLyrics::Candidate& c : tags) {
      if ((t = ParsePlainLines(c.lines))) {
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
  m_parsed = std::move(t);
}

}  // namespace modLrc
