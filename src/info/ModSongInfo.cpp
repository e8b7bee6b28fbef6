#include "info/ModSongInfo.h"

#include <QCoreApplication>
#include <QStringList>
#include <array>
#include <cmath>
#include <limits>

#include "audio/ModBass.h"
#include "audio/TagFormat.h"
#include "audio/TagReader.h"
#include "platform/RawName.h"
#include "storage/ModFileFind.h"

namespace ModSongInfo {

const QString TagFormatString = QStringLiteral(
    "%UTF8(%IFV2(%ALBM,%ICAP(%ALBM),%AART)~*%IFV2(%ARTI,%ICAP(%ARTI),%COMP)~*%IFV1(%TITL,%ICAP(%"
    "TITL))~*%IFV1(%TRCK,%TRCK)~*%YEAR~*%IFV1(%GNRE,%GNRE)~*)");

// The same fields as the tags hold them, without the capitals of the first.
const QString KeepCaseFormatString = QStringLiteral(
    "%UTF8(%IFV2(%ALBM,%ALBM,%AART)~*%IFV2(%ARTI,%ARTI,%COMP)~*%IFV1(%TITL,%TITL)~*%IFV1(%TRCK,%TRCK)~*%"
    "YEAR~*%IFV1(%GNRE,%GNRE)~*)");

namespace {

constexpr int kFieldCount = 6;
using TagFields = std::array<QString, kFieldCount>;
// Any tag block at all (the tags add-on's TAGS_Read), after the typed blocks.
constexpr int kAnyBlock = -1;

// The format of each field alone, for a text that holds more separators than fields: a value that
// holds the separator stays in its own field.
std::array<QString, kFieldCount> FieldFormats(const QString& format) {
  const QString open = QStringLiteral("%UTF8("), close = QStringLiteral(")");
  const QString inner = format.mid(open.size(), format.size() - open.size() - close.size());
  const QStringList parts = inner.split(QStringLiteral("~*"));
  std::array<QString, kFieldCount> out;
  for (int i = 0; i < kFieldCount && i < parts.size(); ++i) out[size_t(i)] = open + parts[i] + close;
  return out;
}

const std::array<QString, kFieldCount> kCapitalFields = FieldFormats(TagFormatString);
const std::array<QString, kFieldCount> kKeepCaseFields = FieldFormats(KeepCaseFormatString);

// The first block whose whole text is not empty gives every field; `evaluate` (format, tag type)
// is the tags add-on over one song.
template <class Evaluate>
std::optional<TagFields> FieldsOf(TagCase tagCase, const Evaluate& evaluate) {
  const bool keepCase = tagCase == TagCase::AsTagged;
  const QString& whole = keepCase ? KeepCaseFormatString : TagFormatString;
  const auto& formats = keepCase ? kKeepCaseFields : kCapitalFields;
  for (int type : {int(AudioLibrary::TagID3v2), int(AudioLibrary::TagOgg), int(AudioLibrary::TagApe),
                   int(AudioLibrary::TagMp4), int(AudioLibrary::TagWma), kAnyBlock}) {
    const QString text = evaluate(whole, type);
    if (text.isEmpty()) continue;
    TagFields fields;
    // Six separators: no value holds one, and the one text splits into the fields.
    const QStringList parts = text.split(QStringLiteral("~*"));
    if (parts.size() == kFieldCount + 1) {
      for (int i = 0; i < kFieldCount; ++i) fields[size_t(i)] = parts[i];
      return fields;
    }
    for (int i = 0; i < kFieldCount; ++i) fields[size_t(i)] = evaluate(formats[size_t(i)], type);
    return fields;
  }
  return std::nullopt;
}

std::optional<TagFields> TagFieldsOf(AudioLibrary::Library& library, AudioLibrary::Handle h,
                                     TagCase tagCase) {
  return FieldsOf(tagCase, [&library, h](const QString& format, int type) {
    return type == kAnyBlock ? TagReader::Read(library, h, format)
                             : TagReader::ReadEx(library, h, format, type);
  });
}

// The same fields from blocks read once for every tag type asked.
std::optional<TagFields> TagFieldsOf(const TagFormat::Blocks& blocks, TagCase tagCase) {
  return FieldsOf(tagCase, [&blocks](const QString& format, int type) {
    return type == kAnyBlock ? TagFormat::EvaluateAny(blocks, format)
                             : TagFormat::EvaluateType(blocks, format, type);
  });
}

std::int32_t ClampToInt32(std::uint64_t v) {
  return std::int32_t(std::min<std::uint64_t>(v, std::uint64_t(std::numeric_limits<std::int32_t>::max())));
}

clsItem FillSongInfo(const AudioLibrary::StreamFigures& figures, const QString& path,
                     const std::optional<TagFields>& tags) {
  clsItem r;
  if (tags) {
    r.Album = CappedText((*tags)[0]);
    r.Artist = CappedText((*tags)[1]);
    r.Title = CappedText((*tags)[2]);
    r.Track = clsItem::NormaliseTrack(CappedText((*tags)[3]), QStringLiteral("00"));
    r.Year = CappedText((*tags)[4]);
    r.Genre = CappedText((*tags)[5]);
  }
  if (r.Title.isEmpty()) r.Title = RawName::Shown(ModFileFind::FileNameOf(path, true));
  r.FullTitle = CappedText(clsItem::MakeFullTitle(r.Artist, r.Album, r.Year, r.Track, r.Title));
  r.Rating = 0;

  const std::uint64_t length = figures.lengthBytes;
  r.Time = float(length);
  r.Samples = ModBass::SampleRateOf(figures.freq);
  const std::uint64_t fileBytes = figures.fileSize;
  r.BitRate = BitRateOf(double(fileBytes), ModBass::BytesToSeconds(0, length));
  r.Channel = std::int16_t(figures.channels);
  r.FileSize = ClampToInt32(fileBytes);
  r.FileType = FileTypeOf(path);
  return r;
}

}  // namespace

clsItem ReadSongInfo(AudioLibrary::Library& library, AudioLibrary::Handle h, const QString& path,
                     TagCase tagCase) {
  AudioLibrary::StreamFigures figures;
  figures.lengthBytes = library.ChannelGetLength(h);
  figures.fileSize = library.StreamGetFileSize(h);
  figures.freq = library.ChannelGetFreq(h);
  figures.channels = library.ChannelGetChannels(h);
  return FillSongInfo(figures, path, TagFieldsOf(library, h, tagCase));
}

std::optional<clsItem> ReadDetails(const QString& file, TagCase tagCase, const QString& choice) {
  const AudioLibrary::StreamFigures figures = AudioLibrary::MeasureFile(file);
  if (!figures.decodes) return std::nullopt;
  // The tag blocks straight from the file the stream was opened on: the tag reader's one-stream
  // cache would make readers on several threads take turns.
  return FillSongInfo(figures, file, TagFieldsOf(TagFormat::ReadBlocks(file, choice), tagCase));
}

void ApplyDetails(clsItem& item, const std::optional<clsItem>& details) {
  if (details) {
    item.SongInfo(*details);
  } else {
    item.Title = RawName::Shown(ModFileFind::FileNameOf(item.File, true));
    item.FileType = FileTypeOf(item.File);
  }
  item.Tag = true;
  item.Cue = false;
}

void LazyRead(clsItem& item, TagCase tagCase) { ApplyDetails(item, ReadDetails(item.File, tagCase)); }

QString FileTypeOf(const QString& path) {
  const QString name = ModFileFind::FileNameOf(path);
  return name.contains(u'.') ? ModFileFind::ExtensionOf(name).toUpper() : QString();
}

std::int16_t BitRateOf(double fileBytes, double seconds) {
  if (!(seconds > 0)) return 0;
  const double kbps = std::nearbyint(fileBytes / (seconds * 125.0));  // halves to even
  if (!std::isfinite(kbps) || kbps < 0 || kbps > std::numeric_limits<std::int16_t>::max()) return 0;
  return std::int16_t(kbps);
}

QString ChannelText(int channels) {
  if (channels == 1) return QCoreApplication::translate("ModSongInfo", "Mono");
  if (channels == 2) return QCoreApplication::translate("ModSongInfo", "Stereo");
  return QCoreApplication::translate("ModSongInfo", "%1 Channel").arg(channels);
}

QString DetailsLine(const clsItem& item) {
  return item.FileType + QStringLiteral(" :: ") + QString::number(item.Samples / 1000.0, 'g', 15) +
         QStringLiteral("KHz , ") + QString::number(item.BitRate) + QStringLiteral(" kbps , ") +
         ChannelText(item.Channel) + QStringLiteral(" , ") +
         QString::number(double(item.FileSize) / 1048576.0, 'f', 2) + QStringLiteral(" MB ");
}

QString LengthText(const clsItem& item) { return ModBass::FormatTime(double(item.Time) / 176400.0); }

QString CappedText(QString text) {
  if (text.size() <= kMaxTextUnits) return text;
  text.truncate(text.at(kMaxTextUnits - 1).isHighSurrogate() ? kMaxTextUnits - 1 : kMaxTextUnits);
  text.squeeze();  // the cut text must not keep the tag's megabytes alive
  return text;
}

}  // namespace ModSongInfo
