#include "info/GainTagWriter.h"

#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/LoudnessMeter.h"
#include "info/SafeTagWrite.h"

namespace {

// Name and text of each field to write; a field without text is removed.
using FieldList = std::vector<std::pair<const char*, QString>>;

FieldList ReplayGainFields(const GainTagWriter::Gains& g) {
  return {{"REPLAYGAIN_TRACK_GAIN", GainTagWriter::GainText(g.trackGain)},
          {"REPLAYGAIN_TRACK_PEAK", GainTagWriter::PeakText(g.trackPeak)},
          {"REPLAYGAIN_ALBUM_GAIN", g.albumGain ? GainTagWriter::GainText(*g.albumGain) : QString()},
          {"REPLAYGAIN_ALBUM_PEAK", g.albumPeak ? GainTagWriter::PeakText(*g.albumPeak) : QString()}};
}

TagLib::String ToT(const QString& s) { return TagLib::String(s.toStdString(), TagLib::String::UTF8); }

bool WriteId3v2(TagLib::MPEG::File& f, const FieldList& fields) {
  const bool v3 = f.hasID3v2Tag() && f.ID3v2Tag()->header()->majorVersion() == 3;
  TagLib::ID3v2::Tag* tag = f.ID3v2Tag(true);
  for (const auto& [name, text] : fields) {
    const TagLib::String wanted(name);
    for (TagLib::ID3v2::Frame* frame : TagLib::ID3v2::FrameList(tag->frameList("TXXX"))) {
      auto* u = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame*>(frame);
      if (u && u->description().upper() == wanted) tag->removeFrame(frame);
    }
    if (text.isEmpty()) continue;
    tag->addFrame(new TagLib::ID3v2::UserTextIdentificationFrame(
        wanted, TagLib::StringList(ToT(text)), v3 ? TagLib::String::UTF16 : TagLib::String::UTF8));
  }
  return f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone,
                v3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4, TagLib::File::DoNotDuplicate);
}

void WriteXiph(TagLib::Ogg::XiphComment* x, const FieldList& fields) {
  for (const auto& [name, text] : fields) {
    if (text.isEmpty())
      x->removeFields(name);
    else
      x->addField(name, ToT(text), true);
  }
}

void WriteApe(TagLib::APE::Tag* t, const FieldList& fields) {
  for (const auto& [name, text] : fields) {
    if (text.isEmpty())
      t->removeItem(name);
    else
      t->addValue(name, ToT(text), true);
  }
}

void WriteMp4(TagLib::MP4::Tag* t, const FieldList& fields) {
  for (const auto& [name, text] : fields) {
    const TagLib::String key = TagLib::String("----:com.apple.iTunes:") + name;
    std::vector<TagLib::String> old;
    for (const auto& [k, item] : t->itemMap())
      if (k.upper() == key.upper()) old.push_back(k);
    for (const TagLib::String& k : old) t->removeItem(k);
    if (!text.isEmpty()) t->setItem(key, TagLib::StringList(ToT(text)));
  }
}

}  // namespace

QString GainTagWriter::GainText(double db) { return QString::asprintf("%+.2f dB", db == 0 ? 0.0 : db); }

QString GainTagWriter::PeakText(double peak) { return QString::asprintf("%.6f", peak); }

int GainTagWriter::R128Of(double replayGainDb) {
  const double db = replayGainDb + (LoudnessMeter::kR128Lufs - LoudnessMeter::kReferenceLufs);
  return int(std::clamp(std::lround(db * 256.0), -32768L, 32767L));
}

bool GainTagWriter::Write(const QString& path, const Gains& gains) {
  const FieldList fields = ReplayGainFields(gains);
  SafeTagWrite write(m_io);
  const bool ok = write.Apply(path, [&](TagLib::File& file) {
    if (auto* f = dynamic_cast<TagLib::MPEG::File*>(&file)) {
      if (f->hasAPETag() && !f->hasID3v2Tag()) {
        WriteApe(f->APETag(), fields);
        return f->save(TagLib::MPEG::File::APE, TagLib::File::StripNone);
      }
      return WriteId3v2(*f, fields);
    }
    if (auto* f = dynamic_cast<TagLib::FLAC::File*>(&file)) {
      WriteXiph(f->xiphComment(true), fields);
      return f->save();
    }
    if (auto* f = dynamic_cast<TagLib::Ogg::Opus::File*>(&file)) {
      // Opus players apply R128 gains; a ReplayGain field beside them would say something else.
      FieldList r128 = {
          {"R128_TRACK_GAIN", QString::number(R128Of(gains.trackGain))},
          {"R128_ALBUM_GAIN", gains.albumGain ? QString::number(R128Of(*gains.albumGain)) : QString()}};
      for (const auto& [name, text] : fields) r128.emplace_back(name, QString());
      WriteXiph(f->tag(), r128);
      return f->save();
    }
    if (auto* f = dynamic_cast<TagLib::Ogg::File*>(&file)) {
      auto* x = dynamic_cast<TagLib::Ogg::XiphComment*>(f->tag());
      if (!x) return false;
      WriteXiph(x, fields);
      return f->save();
    }
    if (auto* f = dynamic_cast<TagLib::MP4::File*>(&file)) {
      if (!f->tag()) return false;
      WriteMp4(f->tag(), fields);
      return f->save();
    }
    if (auto* f = dynamic_cast<TagLib::APE::File*>(&file)) {
      WriteApe(f->APETag(true), fields);
      return f->save();
    }
    if (auto* f = dynamic_cast<TagLib::WavPack::File*>(&file)) {
      WriteApe(f->APETag(true), fields);
      return f->save();
    }
    return false;  // no gain field the player reads back
  });
  m_error = write.Error();
  m_readOnly = write.ReadOnly();
  return ok;
}
