#include "info/TagEditor.h"

#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>
#include <taglib/oggfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tpropertymap.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>

#include "audio/TagFileStream.h"
#include "info/SafeTagWrite.h"

namespace {

TagLib::String ToT(const QString& s) { return TagLib::String(s.toStdString(), TagLib::String::UTF8); }
QString ToQ(const TagLib::String& s) { return QString::fromStdString(s.to8Bit(true)); }

struct KeyFields {
  const char* property;  // TagLib's common name, also the Vorbis comment
  const char* id3v2;
  const char* mp4;
  const char* ape;
};

// In TagEditor::Key order.
constexpr KeyFields kFields[TagEditor::KeyCount] = {
    {"TITLE", "TIT2", "\251nam", "Title"},    {"ARTIST", "TPE1", "\251ART", "Artist"},
    {"ALBUM", "TALB", "\251alb", "Album"},    {"ALBUMARTIST", "TPE2", "aART", "Album Artist"},
    {"TRACKNUMBER", "TRCK", "trkn", "Track"}, {"DATE", "TDRC", "\251day", "Year"},
    {"GENRE", "TCON", "\251gen", "Genre"},    {"COMPOSER", "TCOM", "\251wrt", "Composer"},
    {"LYRICS", "USLT", "\251lyr", "Lyrics"},
};

bool WriteId3v2(TagLib::MPEG::File& f, const TagEditor::Values& values) {
  // A file that had version 2.3 keeps it, in the UTF-16 that players of 2.3 read.
  const bool v3 = f.hasID3v2Tag() && f.ID3v2Tag()->header()->majorVersion() == 3;
  const TagLib::String::Type encoding = v3 ? TagLib::String::UTF16 : TagLib::String::UTF8;
  // A new ID3v2 tag starts with what an ID3v1 tag beside it says: the row reads the first block
  // that has text, and would lose the fields that were not edited.
  const bool fresh = !f.hasID3v2Tag();
  TagLib::ID3v2::Tag* tag = f.ID3v2Tag(true);
  if (fresh && f.hasID3v1Tag()) TagLib::Tag::duplicate(f.ID3v1Tag(), tag, false);
  for (int k = 0; k < TagEditor::KeyCount; ++k) {
    if (!values[k]) continue;
    const TagLib::ByteVector id(kFields[k].id3v2);
    if (k == TagEditor::Lyrics) {
      TagLib::ByteVector language("XXX");
      for (TagLib::ID3v2::Frame* old : tag->frameList(id))
        if (auto* u = dynamic_cast<TagLib::ID3v2::UnsynchronizedLyricsFrame*>(old)) {
          language = u->language();
          break;
        }
      tag->removeFrames(id);
      if (values[k]->isEmpty()) continue;
      auto* frame = new TagLib::ID3v2::UnsynchronizedLyricsFrame(encoding);
      frame->setLanguage(language);
      frame->setText(ToT(*values[k]));
      tag->addFrame(frame);
      continue;
    }
    tag->removeFrames(id);
    if (k == TagEditor::Year) tag->removeFrames("TYER");
    if (values[k]->isEmpty()) continue;
    auto* frame = new TagLib::ID3v2::TextIdentificationFrame(id, encoding);
    frame->setText(ToT(*values[k]));
    tag->addFrame(frame);
  }
  return f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone,
                v3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4, TagLib::File::DoNotDuplicate);
}

void WriteXiph(TagLib::Ogg::XiphComment* x, const TagEditor::Values& values) {
  for (int k = 0; k < TagEditor::KeyCount; ++k) {
    if (!values[k]) continue;
    if (values[k]->isEmpty())
      x->removeFields(kFields[k].property);
    else
      x->addField(kFields[k].property, ToT(*values[k]), true);
  }
}

void WriteApe(TagLib::APE::Tag* t, const TagEditor::Values& values) {
  for (int k = 0; k < TagEditor::KeyCount; ++k) {
    if (!values[k]) continue;
    if (values[k]->isEmpty())
      t->removeItem(kFields[k].ape);
    else
      t->addValue(kFields[k].ape, ToT(*values[k]), true);
  }
}

void WriteMp4(TagLib::MP4::Tag* t, const TagEditor::Values& values) {
  for (int k = 0; k < TagEditor::KeyCount; ++k) {
    if (!values[k]) continue;
    const TagLib::String key(kFields[k].mp4, TagLib::String::Latin1);
    if (k == TagEditor::Genre) t->removeItem("gnre");  // the numbered genre would shadow the text
    if (values[k]->isEmpty()) {
      t->removeItem(key);
      continue;
    }
    if (k == TagEditor::Track) {
      // "3" or "3/12": the pair keeps a count the file had when none is given.
      const QStringList parts = values[k]->split(QLatin1Char('/'));
      const int total = parts.size() > 1   ? parts[1].trimmed().toInt()
                        : t->contains(key) ? t->item(key).toIntPair().second
                                           : 0;
      t->setItem(key, TagLib::MP4::Item(parts[0].trimmed().toInt(), total));
      continue;
    }
    t->setItem(key, TagLib::StringList(ToT(*values[k])));
  }
}

// Any other type: through TagLib's common names, over what the file already holds.
bool WriteProperties(TagLib::File& f, const TagEditor::Values& values) {
  TagLib::PropertyMap map = f.properties();
  for (int k = 0; k < TagEditor::KeyCount; ++k) {
    if (!values[k]) continue;
    if (values[k]->isEmpty())
      map.erase(kFields[k].property);
    else
      map.replace(kFields[k].property, TagLib::StringList(ToT(*values[k])));
  }
  f.setProperties(map);
  return f.save();
}

}  // namespace

const std::array<const char*, TagEditor::KeyCount>& TagEditor::KeyNames() {
  static constexpr std::array<const char*, KeyCount> names = {
      "title", "artist", "album", "albumartist", "track", "year", "genre", "composer", "lyrics"};
  return names;
}

std::optional<TagEditor::Key> TagEditor::KeyNamed(const QString& name) {
  for (int k = 0; k < KeyCount; ++k)
    if (name == QLatin1String(KeyNames()[k])) return Key(k);
  return std::nullopt;
}

std::optional<std::array<QString, TagEditor::KeyCount>> TagEditor::Read(const QString& path) {
  const std::unique_ptr<TagFileStream> stream = TagFileStream::Open(path);
  if (!stream) return std::nullopt;
  TagLib::FileRef ref(stream.get(), false);
  if (!ref.file() || !ref.file()->isValid()) return std::nullopt;
  const TagLib::PropertyMap map = ref.file()->properties();
  std::array<QString, KeyCount> out;
  for (int k = 0; k < KeyCount; ++k) {
    auto it = map.find(kFields[k].property);
    if (it != map.end() && !it->second.isEmpty()) out[k] = ToQ(it->second.front());
  }
  return out;
}

bool TagEditor::Write(const QString& path, const Values& values) {
  SafeTagWrite write(m_io);
  const bool ok = write.Apply(path, [&](TagLib::File& file) {
    if (auto* f = dynamic_cast<TagLib::MPEG::File*>(&file)) {
      // An MP3 whose only tag is APE keeps its tags there.
      if (f->hasAPETag() && !f->hasID3v2Tag()) {
        WriteApe(f->APETag(), values);
        return f->save(TagLib::MPEG::File::APE, TagLib::File::StripNone);
      }
      return WriteId3v2(*f, values);
    }
    if (auto* f = dynamic_cast<TagLib::FLAC::File*>(&file)) {
      WriteXiph(f->xiphComment(true), values);
      return f->save();
    }
    if (auto* f = dynamic_cast<TagLib::Ogg::File*>(&file)) {
      auto* x = dynamic_cast<TagLib::Ogg::XiphComment*>(f->tag());
      if (!x) return false;
      WriteXiph(x, values);
      return f->save();
    }
    if (auto* f = dynamic_cast<TagLib::MP4::File*>(&file)) {
      if (!f->tag()) return false;
      WriteMp4(f->tag(), values);
      return f->save();
    }
    if (auto* f = dynamic_cast<TagLib::APE::File*>(&file)) {
      WriteApe(f->APETag(true), values);
      return f->save();
    }
    if (auto* f = dynamic_cast<TagLib::WavPack::File*>(&file)) {
      WriteApe(f->APETag(true), values);
      return f->save();
    }
    return WriteProperties(file, values);
  });
  m_error = write.Error();
  m_readOnly = write.ReadOnly();
  return ok;
}
