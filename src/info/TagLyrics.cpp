#include "info/TagLyrics.h"

#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/oggfile.h>
#include <taglib/synchronizedlyricsframe.h>
#include <taglib/tfilestream.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>

#include <QFile>

#include "audio/TagFileStream.h"
#include "audio/TagFormat.h"

namespace TagLyrics {

namespace {

QString Q(const TagLib::String& s) { return QString::fromStdString(s.to8Bit(true)); }

QStringList SplitLines(const QString& text) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(u'\r', u'\n');
  return t.split(u'\n');
}

QString TimeTag(unsigned int ms, QChar open, QChar close) {
  const unsigned int cs = ms / 10;
  return QStringLiteral("%1%2:%3.%4%5")
      .arg(open)
      .arg(cs / 6000, 2, 10, QChar(u'0'))
      .arg(cs / 100 % 60, 2, 10, QChar(u'0'))
      .arg(cs % 100, 2, 10, QChar(u'0'))
      .arg(close);
}

// SYLT and USLT texts in ISO-8859-1 keep their bytes (TagFormat::InstallLegacyTextHandlers);
// the texts of one frame are read together in the legacy encoding they show.
Candidate Resolved(const QString& source, const QString& text, const QString& choice) {
  QStringList texts{text};
  const LegacyText::Decoded how = TagFormat::ResolveLegacyTexts(texts, choice);
  return {source, SplitLines(texts[0]), how.encoding, how.confidence};
}

void AddId3(const TagLib::ID3v2::Tag* tag, const QString& choice, std::vector<Candidate>& out) {
  if (!tag) return;
  for (const TagLib::ID3v2::Frame* f : tag->frameList("SYLT")) {
    const auto* s = dynamic_cast<const TagLib::ID3v2::SynchronizedLyricsFrame*>(f);
    // Times counted in MPEG frames depend on the stream; only milliseconds are read.
    if (!s || s->timestampFormat() != TagLib::ID3v2::SynchronizedLyricsFrame::AbsoluteMilliseconds) continue;
    QStringList texts;
    for (const auto& e : s->synchedText()) texts << Q(e.text);
    const LegacyText::Decoded how = TagFormat::ResolveLegacyTexts(texts, choice);
    std::vector<SyncedText> entries;
    qsizetype i = 0;
    for (const auto& e : s->synchedText()) entries.push_back({e.time, texts[i++]});
    out.push_back({QStringLiteral("sylt"), LinesOfSynced(entries), how.encoding, how.confidence});
  }
  for (const TagLib::ID3v2::Frame* f : tag->frameList("USLT"))
    if (const auto* u = dynamic_cast<const TagLib::ID3v2::UnsynchronizedLyricsFrame*>(f))
      out.push_back(Resolved(QStringLiteral("uslt"), Q(u->text()), choice));
}

void AddXiph(const TagLib::Ogg::XiphComment* x, std::vector<Candidate>& out) {
  if (!x) return;
  const TagLib::Ogg::FieldListMap& map = x->fieldListMap();
  for (const char* key : {"LYRICS", "UNSYNCEDLYRICS"}) {
    auto it = map.find(key);
    if (it == map.end()) continue;
    for (const TagLib::String& v : it->second)
      out.push_back({QStringLiteral("vorbis"), SplitLines(Q(v)), QString(), 1.0});
  }
}

void AddApe(const TagLib::APE::Tag* tag, std::vector<Candidate>& out) {
  if (!tag) return;
  const TagLib::APE::ItemListMap& map = tag->itemListMap();
  auto it = map.find("LYRICS");
  if (it == map.end() || it->second.type() != TagLib::APE::Item::Text) return;
  for (const TagLib::String& v : it->second.values())
    out.push_back({QStringLiteral("ape"), SplitLines(Q(v)), QString(), 1.0});
}

}  // namespace

QStringList LinesOfSynced(const std::vector<SyncedText>& entries) {
  bool breaks = false;
  for (const SyncedText& e : entries)
    if (e.text.contains(u'\n') || e.text.contains(u'\r')) breaks = true;
  QStringList lines;
  if (!breaks) {
    for (const SyncedText& e : entries) lines << TimeTag(e.milliseconds, u'[', u']') + e.text;
    return lines;
  }
  // A line of several entries keeps each entry's time as the time of its word.
  std::vector<SyncedText> line;
  auto finish = [&] {
    if (line.size() == 1) {
      lines << TimeTag(line[0].milliseconds, u'[', u']') + line[0].text;
    } else if (!line.empty()) {
      QString text = TimeTag(line[0].milliseconds, u'[', u']');
      for (const SyncedText& w : line) text += TimeTag(w.milliseconds, u'<', u'>') + w.text;
      lines << text;
    }
    line.clear();
  };
  for (const SyncedText& e : entries) {
    QString text = e.text;
    text.replace(u'\r', u'\n');
    if (text.startsWith(u'\n')) finish();
    const bool ends = text.endsWith(u'\n');
    text.remove(u'\n');
    if (!text.isEmpty() || line.empty()) line.push_back({e.milliseconds, text});
    if (ends) finish();
  }
  finish();
  return lines;
}

std::vector<Candidate> Read(const QString& songFile, const QString& choice) {
  std::vector<Candidate> out;
  const std::unique_ptr<TagFileStream> stream = TagFileStream::Open(songFile);
  if (!stream) return out;
  return Read(*stream, choice);
}

std::vector<Candidate> Read(TagLib::IOStream& stream, const QString& choice) {
  TagFormat::InstallLegacyTextHandlers();
  std::vector<Candidate> out;
  TagLib::FileRef ref(&stream, false);
  TagLib::File* file = ref.file();
  if (!file || !file->isValid()) return out;
  if (auto* f = dynamic_cast<TagLib::MPEG::File*>(file)) {
    AddId3(f->ID3v2Tag(), choice, out);
    AddApe(f->APETag(), out);
  } else if (auto* f = dynamic_cast<TagLib::FLAC::File*>(file)) {
    AddId3(f->ID3v2Tag(), choice, out);
    AddXiph(f->xiphComment(), out);
  } else if (auto* f = dynamic_cast<TagLib::Ogg::File*>(file)) {
    AddXiph(dynamic_cast<TagLib::Ogg::XiphComment*>(f->tag()), out);
  } else if (auto* f = dynamic_cast<TagLib::APE::File*>(file)) {
    AddApe(f->APETag(), out);
  } else if (auto* f = dynamic_cast<TagLib::WavPack::File*>(file)) {
    AddApe(f->APETag(), out);
  } else if (auto* f = dynamic_cast<TagLib::MPC::File*>(file)) {
    AddApe(f->APETag(), out);
  } else if (auto* f = dynamic_cast<TagLib::MP4::File*>(file)) {
    if (f->hasMP4Tag() && f->tag()->contains("\251lyr"))
      for (const TagLib::String& v : f->tag()->item("\251lyr").toStringList())
        out.push_back({QStringLiteral("mp4"), SplitLines(Q(v)), QString(), 1.0});
  }
  return out;
}

}  // namespace TagLyrics
