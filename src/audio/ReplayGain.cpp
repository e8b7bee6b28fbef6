#include "audio/ReplayGain.h"

#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <functional>

#include "audio/TagFileStream.h"

namespace ReplayGain {

namespace {

QString ToQ(const TagLib::String& s) { return QString::fromStdWString(s.toWString()); }

// One tag block's lookup of a field by its upper-case name; empty text when absent.
using Lookup = std::function<QString(const char* name)>;

QString FromXiph(const TagLib::Ogg::XiphComment* x, const char* name) {
  if (!x) return {};
  const auto& map = x->fieldListMap();
  auto it = map.find(name);
  return it != map.end() && !it->second.isEmpty() ? ToQ(it->second.front()) : QString();
}

QString FromApe(TagLib::APE::Tag* t, const char* name) {
  if (!t) return {};
  const auto& map = t->itemListMap();  // keys are kept upper case
  auto it = map.find(name);
  return it != map.end() ? ToQ(it->second.toString()) : QString();
}

QString FromId3v2(TagLib::ID3v2::Tag* t, const char* name) {
  if (!t) return {};
  for (TagLib::ID3v2::Frame* f : t->frameList("TXXX")) {
    auto* u = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame*>(f);
    if (u && ToQ(u->description()).compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
      const TagLib::StringList fields = u->fieldList();
      return fields.size() > 1 ? ToQ(fields[1]) : QString();
    }
  }
  return {};
}

QString FromMp4(TagLib::MP4::Tag* t, const char* name) {
  if (!t) return {};
  const QString wanted = QStringLiteral("----:com.apple.iTunes:") + QLatin1String(name);
  for (const auto& [key, item] : t->itemMap()) {
    if (ToQ(key).compare(wanted, Qt::CaseInsensitive) != 0) continue;
    const TagLib::StringList list = item.toStringList();
    return list.isEmpty() ? QString() : ToQ(list.front());
  }
  return {};
}

void Fill(Values& v, const Lookup& look) {
  auto take = [&](std::optional<double>& into, const char* name) {
    if (!into) into = ParseNumber(look(name));
  };
  take(v.trackGain, "REPLAYGAIN_TRACK_GAIN");
  take(v.trackPeak, "REPLAYGAIN_TRACK_PEAK");
  take(v.albumGain, "REPLAYGAIN_ALBUM_GAIN");
  take(v.albumPeak, "REPLAYGAIN_ALBUM_PEAK");
}

std::optional<int> R128(const TagLib::Ogg::XiphComment* x, const char* name) {
  const QString text = FromXiph(x, name).trimmed();
  bool ok = false;
  const int q = text.toInt(&ok);
  return ok && q >= -32768 && q <= 32767 ? std::optional<int>(q) : std::nullopt;
}

}  // namespace

std::optional<double> ParseNumber(const QString& text) {
  static const QRegularExpression number(QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+))"));
  const QRegularExpressionMatch m = number.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const double v = m.captured(1).toDouble();
  return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

double R128ToReplayGain(int q78) { return q78 / 256.0 + 5.0; }

Values Read(const QString& path) {
  Values v;
  const std::unique_ptr<TagFileStream> stream = TagFileStream::Open(path);
  if (!stream) return v;
  TagLib::FileRef ref(stream.get(), false);
  TagLib::File* file = ref.file();
  if (!file || !file->isValid()) return v;
  if (auto* f = dynamic_cast<TagLib::MPEG::File*>(file)) {
    if (f->hasID3v2Tag()) Fill(v, [&](const char* n) { return FromId3v2(f->ID3v2Tag(), n); });
    if (f->hasAPETag()) Fill(v, [&](const char* n) { return FromApe(f->APETag(), n); });
  } else if (auto* f = dynamic_cast<TagLib::Ogg::Opus::File*>(file)) {
    TagLib::Ogg::XiphComment* x = f->tag();
    // R128 gains are what Opus tools write; a ReplayGain field, where a tool wrote one, wins.
    Fill(v, [&](const char* n) { return FromXiph(x, n); });
    if (!v.trackGain)
      if (auto q = R128(x, "R128_TRACK_GAIN")) v.trackGain = R128ToReplayGain(*q);
    if (!v.albumGain)
      if (auto q = R128(x, "R128_ALBUM_GAIN")) v.albumGain = R128ToReplayGain(*q);
  } else if (auto* f = dynamic_cast<TagLib::Ogg::Vorbis::File*>(file)) {
    Fill(v, [&](const char* n) { return FromXiph(f->tag(), n); });
  } else if (auto* f = dynamic_cast<TagLib::FLAC::File*>(file)) {
    if (f->hasXiphComment()) Fill(v, [&](const char* n) { return FromXiph(f->xiphComment(), n); });
  } else if (auto* f = dynamic_cast<TagLib::MP4::File*>(file)) {
    Fill(v, [&](const char* n) { return FromMp4(f->tag(), n); });
  } else if (auto* f = dynamic_cast<TagLib::APE::File*>(file)) {
    if (f->hasAPETag()) Fill(v, [&](const char* n) { return FromApe(f->APETag(), n); });
  } else if (auto* f = dynamic_cast<TagLib::WavPack::File*>(file)) {
    if (f->hasAPETag()) Fill(v, [&](const char* n) { return FromApe(f->APETag(), n); });
  }
  // A peak of 0 or below says nothing about the sound.
  if (v.trackPeak && !(*v.trackPeak > 0)) v.trackPeak.reset();
  if (v.albumPeak && !(*v.albumPeak > 0)) v.albumPeak.reset();
  return v;
}

namespace {

struct Chosen {
  double scale;  // before the peak limit
  std::optional<double> peak;
};

Chosen Choose(const Values& v, int mode, double preampDb) {
  std::optional<double> gain = v.trackGain, peak = v.trackPeak;
  if (mode == Album && v.albumGain) {
    gain = v.albumGain;
    peak = v.albumPeak ? v.albumPeak : v.trackPeak;
  }
  const double db = gain ? *gain : preampDb;
  return {std::pow(10.0, std::clamp(db, -60.0, 60.0) / 20.0), peak};
}

}  // namespace

double Scale(const Values& v, int mode, double preampDb) {
  if (mode != Track && mode != Album) return 1.0;
  const Chosen c = Choose(v, mode, preampDb);
  return c.peak ? std::min(c.scale, 1.0 / *c.peak) : c.scale;
}

bool NeedsLimiter(const Values& v, int mode, double preampDb) {
  if (mode != Track && mode != Album) return false;
  const Chosen c = Choose(v, mode, preampDb);
  return !c.peak && c.scale > 1.0;
}

}  // namespace ReplayGain
