#include "info/ModSongInfo.h"

#include <QDir>
#include <QStringList>
#include <cmath>
#include <limits>

#include "audio/ModBass.h"
#include "audio/TagFormat.h"
#include "audio/TagReader.h"
#include "platform/ModSetting.h"
#include "storage/ModFileFind.h"

namespace ModSongInfo {

const QString TagFormatString = QStringLiteral(
    "%UTF8(%IFV2(%ALBM,%ICAP(%ALBM),%AART)~*%IFV2(%ARTI,%ICAP(%ARTI),%COMP)~*%IFV1(%TITL,%ICAP(%"
    "TITL))~*%IFV1(%TRCK,%TRCK)~*%YEAR~*%IFV1(%GNRE,%GNRE)~*)");

namespace {

QString TagText(AudioLibrary::Handle h) {
  for (int type : {AudioLibrary::TagID3v2, AudioLibrary::TagOgg, AudioLibrary::TagApe, AudioLibrary::TagMp4,
                   AudioLibrary::TagWma}) {
    QString text = TagReader::ReadEx(h, TagFormatString, type);
    if (!text.isEmpty()) return text;
  }
  return TagReader::Read(h, TagFormatString);
}

// The same text as TagText, from blocks read once for every tag type asked.
QString TagTextOf(const TagFormat::Blocks& blocks) {
  for (int type : {AudioLibrary::TagID3v2, AudioLibrary::TagOgg, AudioLibrary::TagApe, AudioLibrary::TagMp4,
                   AudioLibrary::TagWma}) {
    QString text = TagFormat::EvaluateType(blocks, TagFormatString, type);
    if (!text.isEmpty()) return text;
  }
  return TagFormat::EvaluateAny(blocks, TagFormatString);
}

std::int32_t ClampToInt32(std::uint64_t v) {
  return std::int32_t(std::min<std::uint64_t>(v, std::uint64_t(std::numeric_limits<std::int32_t>::max())));
}

}  // namespace

clsItem ReadSongInfo(AudioLibrary::Handle h, const QString& path) {
  return ReadSongInfo(h, path, TagText(h));
}

clsItem ReadSongInfo(AudioLibrary::Handle h, const QString& path, const QString& text) {
  if (!ModSetting::ProgramFolder.isEmpty() && QDir::currentPath() != ModSetting::ProgramFolder)
    QDir::setCurrent(ModSetting::ProgramFolder);

  clsItem r;
  if (!text.isEmpty()) {
    // Fewer than six parts (a format other than ours) leave the missing fields empty.
    const QStringList parts = text.split(QStringLiteral("~*"));
    auto part = [&](int i) { return i < parts.size() ? parts[i] : QString(); };
    r.Album = part(0);
    r.Artist = part(1);
    r.Title = part(2);
    r.Track = clsItem::NormaliseTrack(part(3), QStringLiteral("00"));
    r.Year = part(4);
    r.Genre = part(5);
  }
  if (r.Title.isEmpty()) r.Title = ModFileFind::FileNameOf(path, true);
  r.FullTitle = clsItem::MakeFullTitle(r.Artist, r.Album, r.Year, r.Track, r.Title);
  r.Rating = 0;

  const std::uint64_t length = AudioLibrary::ChannelGetLength(h);
  r.Time = float(length);
  r.Samples = ModBass::SampleRate(h);
  const std::uint64_t fileBytes = AudioLibrary::StreamGetFileSize(h);
  r.BitRate = BitRateOf(double(fileBytes), ModBass::BytesToSeconds(h, length));
  r.Channel = std::int16_t(ModBass::ChannelCountText(h).toInt());
  r.FileSize = ClampToInt32(fileBytes);
  r.FileType = ModFileFind::ExtensionOf(path).toUpper();
  return r;
}

std::optional<clsItem> ReadDetails(const QString& file, const QString& choice) {
  const AudioLibrary::Handle h = ModBass::OpenStream(file);
  if (h == 0) return std::nullopt;
  // The tag blocks straight from the file the stream was opened on: the tag reader's one-stream
  // cache would make readers on several threads take turns.
  clsItem r = ReadSongInfo(h, file, TagTextOf(TagFormat::ReadBlocks(file, choice)));
  AudioLibrary::StreamFree(h);
  return r;
}

void ApplyDetails(clsItem& item, const std::optional<clsItem>& details) {
  if (details) {
    item.SongInfo(*details);
  } else {
    item.Title = ModFileFind::FileNameOf(item.File, true);
    item.FileType = ModFileFind::ExtensionOf(item.File).toUpper();
  }
  item.Tag = true;
  item.Cue = false;
}

void LazyRead(clsItem& item) { ApplyDetails(item, ReadDetails(item.File)); }

std::int16_t BitRateOf(double fileBytes, double seconds) {
  if (!(seconds > 0)) return 0;
  const double kbps = std::nearbyint(fileBytes / (seconds * 125.0));  // halves to even
  if (!std::isfinite(kbps) || kbps < 0 || kbps > std::numeric_limits<std::int16_t>::max()) return 0;
  return std::int16_t(kbps);
}

QString ChannelText(int channels) {
  if (channels == 1) return QStringLiteral("Mono");
  if (channels == 2) return QStringLiteral("Stereo");
  return QString::number(channels) + QStringLiteral(" Channel");
}

QString DetailsLine(const clsItem& item) {
  return item.FileType + QStringLiteral(" :: ") + QString::number(item.Samples / 1000.0, 'g', 15) +
         QStringLiteral("KHz , ") + QString::number(item.BitRate) + QStringLiteral(" kbps , ") +
         ChannelText(item.Channel) + QStringLiteral(" , ") +
         QString::number(double(item.FileSize) / 1048576.0, 'f', 2) + QStringLiteral(" MB ");
}

QString LengthText(const clsItem& item) { return ModBass::FormatTime(double(item.Time) / 176400.0); }

}  // namespace ModSongInfo
