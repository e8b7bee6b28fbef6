#include "audio/TagFormat.h"

#include <taglib/aifffile.h>
#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/oggfile.h>
#include <taglib/tfilestream.h>
#include <taglib/tpropertymap.h>
#include <taglib/trueaudiofile.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>

#include <QFile>
#include <algorithm>
#include <iterator>
#include <mutex>
#include <vector>

#include "audio/AudioLibrary.h"
#include "audio/BoundedFrameFactory.h"
#include "audio/TagFileStream.h"
#include "platform/LegacyText.h"

namespace TagFormat {

namespace {

// Deeper nesting than this is read as literal text, so that a hostile format cannot exhaust the
// stack.
constexpr int kMaxDepth = 64;

QString ToQ(const TagLib::String& s) {
  // TagLib 1.x keeps UTF-16 code units in its wide string, whatever the size of wchar_t.
  const std::wstring& w = s.toWString();
  QString out(qsizetype(w.size()), Qt::Uninitialized);
  QChar* d = out.data();
  for (size_t i = 0; i < w.size(); ++i) d[i] = QChar(char16_t(w[i]));
  return out;
}

const QString* FieldOf(const Fields& f, QStringView name) {
  if (name == u"TITL") return &f.title;
  if (name == u"ARTI") return &f.artist;
  if (name == u"ALBM") return &f.album;
  if (name == u"GNRE") return &f.genre;
  if (name == u"YEAR") return &f.year;
  if (name == u"CMNT") return &f.comment;
  if (name == u"TRCK") return &f.track;
  if (name == u"COMP") return &f.composer;
  if (name == u"COPY") return &f.copyright;
  if (name == u"SUBT") return &f.subtitle;
  if (name == u"AART") return &f.albumArtist;
  if (name == u"DISC") return &f.disc;
  return nullptr;
}

bool IsFunction(QStringView name) {
  return name == u"IFV1" || name == u"IFV2" || name == u"ICAP" || name == u"IUPC" || name == u"ILWC" ||
         name == u"ITRM" || name == u"UTF8";
}

class Evaluator {
 public:
  Evaluator(const QString& format, const Fields& fields) : m_s(format), m_f(fields) {}

  QString Run() { return Sequence(0, false); }

 private:
  // Items up to the end, or inside an argument list up to the next unescaped "," or ")".
  QString Sequence(int depth, bool inArgs) {
    QString out;
    const qsizetype n = m_s.size();
    while (m_i < n) {
      const QChar c = m_s[m_i];
      if (inArgs && (c == u',' || c == u')')) break;
      if (c != u'%') {
        out += c;
        ++m_i;
        continue;
      }
      if (m_i + 1 < n &&
          (m_s[m_i + 1] == u'%' || m_s[m_i + 1] == u'(' || m_s[m_i + 1] == u')' || m_s[m_i + 1] == u',')) {
        out += m_s[m_i + 1];
        m_i += 2;
        continue;
      }
      const QStringView name = QStringView(m_s).mid(m_i + 1, 4);
      if (name.size() == 4) {
        if (const QString* field = FieldOf(m_f, name)) {
          out += *field;
          m_i += 5;
          continue;
        }
        if (IsFunction(name) && m_i + 5 < n && m_s[m_i + 5] == u'(' && depth < kMaxDepth) {
          const QString fn = name.toString();
          m_i += 6;
          out += Apply(fn, Arguments(depth + 1));
          continue;
        }
      }
      out += c;
      ++m_i;
    }
    return out;
  }

  std::vector<QString> Arguments(int depth) {
    std::vector<QString> args;
    const qsizetype n = m_s.size();
    for (;;) {
      args.push_back(Sequence(depth, true));
      if (m_i >= n) break;
      if (m_s[m_i] == u')') {
        ++m_i;
        break;
      }
      ++m_i;  // ","
    }
    return args;
  }

  static QString Apply(const QString& fn, std::vector<QString> a) {
    a.resize(std::max<size_t>(a.size(), 3));
    if (fn == u"IFV1") return a[0].isEmpty() ? QString() : a[1];
    if (fn == u"IFV2") return a[0].isEmpty() ? a[2] : a[1];
    if (fn == u"ICAP") return Capitalise(a[0]);
    if (fn == u"IUPC") return a[0].toUpper();
    if (fn == u"ILWC") return a[0].toLower();
    if (fn == u"ITRM") return a[0].trimmed();
    return a[0];  // UTF8: the result is Unicode text either way
  }

  const QString& m_s;
  const Fields& m_f;
  qsizetype m_i = 0;
};

// properties() is not virtual in TagLib 1.x: it must be called on the block's own class.
template <class T>
Fields FromTag(const T* tag) {
  Fields f;
  if (!tag) return f;
  const TagLib::PropertyMap map = tag->properties();
  auto get = [&](const char* key) {
    auto it = map.find(key);
    return it == map.end() ? QString() : ToQ(it->second.toString(" "));
  };
  f.title = get("TITLE");
  f.artist = get("ARTIST");
  f.album = get("ALBUM");
  f.track = get("TRACKNUMBER");
  f.year = get("DATE");
  f.genre = get("GENRE");
  f.comment = get("COMMENT");
  f.albumArtist = get("ALBUMARTIST");
  f.composer = get("COMPOSER");
  f.copyright = get("COPYRIGHT");
  f.subtitle = get("SUBTITLE");
  f.disc = get("DISCNUMBER");
  return f;
}

TagLib::String FromQ(const QString& s) {
  return TagLib::String(s.toUtf8().toStdString(), TagLib::String::UTF8);
}

// A byte of 0x80 or above of an unmarked text is kept as this private-use character plus the
// byte until its block is read as a whole.
constexpr char16_t kKeptByteBase = 0xF700;

bool IsKeptByte(QChar c) {
  return c.unicode() >= kKeptByteBase + 0x80 && c.unicode() <= kKeptByteBase + 0xFF;
}

QString KeepBytes(const TagLib::ByteVector& data) {
  QByteArray bytes(data.data(), int(data.size()));
  const qsizetype nul = bytes.indexOf('\0');
  if (nul >= 0) bytes.truncate(nul);
  QString out(bytes.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const uchar b = uchar(bytes[i]);
    out[i] = QChar(b < 0x80 ? char16_t(b) : char16_t(kKeptByteBase + b));
  }
  return out;
}

class LegacyId3v1Handler : public TagLib::ID3v1::StringHandler {
 public:
  TagLib::String parse(const TagLib::ByteVector& data) const override {
    return FromQ(KeepBytes(data).trimmed());
  }
};

class LegacyLatin1Handler : public TagLib::ID3v2::Latin1StringHandler {
 public:
  TagLib::String parse(const TagLib::ByteVector& data) const override { return FromQ(KeepBytes(data)); }
};

// A stretch of kept bytes and the ASCII between them: [from, to) of one text.
struct KeptRun {
  qsizetype from, to;
};

std::vector<KeptRun> KeptRuns(const QString& text) {
  std::vector<KeptRun> runs;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n;) {
    if (!IsKeptByte(text[i])) {
      ++i;
      continue;
    }
    qsizetype from = i, to = i;
    while (from > 0 && text[from - 1].unicode() < 0x80) --from;
    while (to < n && (IsKeptByte(text[to]) || text[to].unicode() < 0x80)) ++to;
    if (!runs.empty() && runs.back().to >= from)
      runs.back().to = to;
    else
      runs.push_back({from, to});
    i = to;
  }
  return runs;
}

QByteArray BytesOf(QStringView run) {
  QByteArray bytes(run.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < run.size(); ++i)
    bytes[i] = char(IsKeptByte(run[i]) ? run[i].unicode() - kKeptByteBase : run[i].unicode());
  return bytes;
}

void ResolveFields(Fields& f, const QString& choice) {
  QString* const fields[] = {&f.title,   &f.artist,      &f.album,    &f.track,     &f.year,     &f.genre,
                             &f.comment, &f.albumArtist, &f.composer, &f.copyright, &f.subtitle, &f.disc};
  // Most blocks hold no unmarked text above ASCII at all.
  const auto kept = [](const QString* s) { return std::any_of(s->begin(), s->end(), IsKeptByte); };
  if (std::none_of(std::begin(fields), std::end(fields), kept)) return;
  QStringList texts;
  for (const QString* s : fields) texts << *s;
  const LegacyText::Decoded how = ResolveLegacyTexts(texts, choice);
  for (size_t i = 0; i < std::size(fields); ++i) *fields[i] = texts[qsizetype(i)];
  f.encoding = how.encoding;
  f.confidence = how.confidence;
}

template <class T>
void Put(std::optional<Fields>& slot, bool present, const T* tag, const QString& choice) {
  if (!present || !tag) return;
  slot = FromTag(tag);
  ResolveFields(*slot, choice);
}

}  // namespace

LegacyText::Decoded ResolveLegacyTexts(QStringList& texts, const QString& choice) {
  std::vector<std::vector<KeptRun>> runs;
  QByteArray joined;
  for (const QString& t : texts) {
    runs.push_back(KeptRuns(t));
    for (const KeptRun& r : runs.back())
      joined += BytesOf(QStringView(t).sliced(r.from, r.to - r.from)) + '\n';
  }
  if (joined.isEmpty()) return {};
  const LegacyText::Decoded how = LegacyText::DecodeDetailed(joined, choice);
  for (qsizetype i = 0; i < texts.size(); ++i) {
    const std::vector<KeptRun>& textRuns = runs[size_t(i)];
    if (textRuns.empty()) continue;
    const QString& t = texts[i];
    QString out;
    qsizetype at = 0;
    for (const KeptRun& r : textRuns) {
      out += QStringView(t).sliced(at, r.from - at);
      const QByteArray bytes = BytesOf(QStringView(t).sliced(r.from, r.to - r.from));
      out += how.encoding.isEmpty() ? QString::fromUtf8(bytes)
                                    : LegacyText::DecodeLegacyDetailed(bytes, how.encoding).text;
      at = r.to;
    }
    out += QStringView(t).sliced(at);
    texts[i] = out;
  }
  return how;
}

bool Fields::HasText() const {
  for (const QString* s : {&title, &artist, &album, &track, &year, &genre, &comment, &albumArtist, &composer,
                           &copyright, &subtitle, &disc})
    if (!s->isEmpty()) return true;
  return false;
}

const std::optional<Fields>* Blocks::ByType(int tagType) const {
  switch (tagType) {
    case AudioLibrary::TagID3v2:
      return &id3v2;
    case AudioLibrary::TagOgg:
      return &ogg;
    case AudioLibrary::TagApe:
      return &ape;
    case AudioLibrary::TagMp4:
      return &mp4;
    case AudioLibrary::TagWma:
      return &wma;
    case AudioLibrary::TagID3:
      return &id3v1;
    default:
      return nullptr;
  }
}

QString Evaluate(const QString& format, const Fields& fields) { return Evaluator(format, fields).Run(); }

QString Capitalise(const QString& text) {
  QString out = text;
  // An apostrophe or a digit continues the word: "don't", "2nd".
  auto inWord = [](QChar ch) {
    return ch.isLetter() || ch.isDigit() || ch == u'\'' || ch == u'\u2019' || ch.isMark();
  };
  for (qsizetype i = 0; i < out.size();) {
    if (!inWord(out[i])) {
      ++i;
      continue;
    }
    qsizetype end = i;
    bool capitals = false;
    for (; end < out.size() && inWord(out[end]); ++end)
      capitals = capitals || out[end].isUpper() || out[end].isTitleCase();
    // A word that has capitals of its own is written that way on purpose: iPod, McCartney, DJ.
    if (out[i].isLetter() && !capitals) out[i] = out[i].toUpper();
    i = end;
  }
  return out;
}

void InstallLegacyTextHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    static LegacyId3v1Handler v1;
    static LegacyLatin1Handler v2;
    TagLib::ID3v1::Tag::setStringHandler(&v1);
    TagLib::ID3v2::Tag::setLatin1StringHandler(&v2);
  });
}

Blocks ReadBlocks(const QString& path, const QString& choice) {
  const std::unique_ptr<TagFileStream> stream = TagFileStream::Open(path);
  if (!stream) return {};
  return ReadBlocks(stream.get(), choice);
}

Blocks ReadBlocks(TagLib::IOStream* stream, const QString& choice) {
  InstallLegacyTextHandlers();
  BoundedFrameFactory::Install();
  Blocks b;
  TagLib::FileRef ref(stream, false);
  TagLib::File* file = ref.file();
  if (!file || !file->isValid()) return b;

  if (auto* f = dynamic_cast<TagLib::MPEG::File*>(file)) {
    Put(b.id3v2, f->hasID3v2Tag(), f->ID3v2Tag(), choice);
    Put(b.ape, f->hasAPETag(), f->APETag(), choice);
    Put(b.id3v1, f->hasID3v1Tag(), f->ID3v1Tag(), choice);
  } else if (auto* f = dynamic_cast<TagLib::FLAC::File*>(file)) {
    Put(b.id3v2, f->hasID3v2Tag(), f->ID3v2Tag(), choice);
    Put(b.ogg, f->hasXiphComment(), f->xiphComment(), choice);
    Put(b.id3v1, f->hasID3v1Tag(), f->ID3v1Tag(), choice);
  } else if (auto* f = dynamic_cast<TagLib::Ogg::File*>(file)) {
    Put(b.ogg, true, dynamic_cast<TagLib::Ogg::XiphComment*>(f->tag()), choice);
  } else if (auto* f = dynamic_cast<TagLib::APE::File*>(file)) {
    Put(b.ape, f->hasAPETag(), f->APETag(), choice);
    Put(b.id3v1, f->hasID3v1Tag(), f->ID3v1Tag(), choice);
  } else if (auto* f = dynamic_cast<TagLib::WavPack::File*>(file)) {
    Put(b.ape, f->hasAPETag(), f->APETag(), choice);
    Put(b.id3v1, f->hasID3v1Tag(), f->ID3v1Tag(), choice);
  } else if (auto* f = dynamic_cast<TagLib::MPC::File*>(file)) {
    Put(b.ape, f->hasAPETag(), f->APETag(), choice);
    Put(b.id3v1, f->hasID3v1Tag(), f->ID3v1Tag(), choice);
  } else if (auto* f = dynamic_cast<TagLib::TrueAudio::File*>(file)) {
    Put(b.id3v2, f->hasID3v2Tag(), f->ID3v2Tag(), choice);
    Put(b.id3v1, f->hasID3v1Tag(), f->ID3v1Tag(), choice);
  } else if (auto* f = dynamic_cast<TagLib::MP4::File*>(file)) {
    Put(b.mp4, f->hasMP4Tag(), f->tag(), choice);
  } else if (auto* f = dynamic_cast<TagLib::ASF::File*>(file)) {
    Put(b.wma, true, f->tag(), choice);
  } else if (auto* f = dynamic_cast<TagLib::RIFF::WAV::File*>(file)) {
    Put(b.id3v2, f->hasID3v2Tag(), f->ID3v2Tag(), choice);
  } else if (auto* f = dynamic_cast<TagLib::RIFF::AIFF::File*>(file)) {
    Put(b.id3v2, f->hasID3v2Tag(), f->tag(), choice);
  }
  return b;
}

QString EvaluateType(const Blocks& blocks, const QString& format, int tagType) {
  const std::optional<Fields>* block = blocks.ByType(tagType);
  if (!block || !*block || !(*block)->HasText()) return QString();
  return Evaluate(format, **block);
}

QString EvaluateAny(const Blocks& blocks, const QString& format) {
  for (int type : {AudioLibrary::TagID3v2, AudioLibrary::TagOgg, AudioLibrary::TagApe, AudioLibrary::TagMp4,
                   AudioLibrary::TagWma, AudioLibrary::TagID3}) {
    QString text = EvaluateType(blocks, format, type);
    if (!text.isEmpty()) return text;
  }
  return QString();
}

}  // namespace TagFormat
