// sonvale-cli tags, lrc and art: a song's details, its lyrics timeline and its picture, read by
// the player's own code.

#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include "CliAudioSession.h"
#include "CliCommand.h"
#include "ItemJson.h"
#include "audio/AudioLibrary.h"
#include "audio/ModBass.h"
#include "audio/ReplayGain.h"
#include "info/ModSongInfo.h"
#include "info/modAlbumArt.h"
#include "info/modLrc.h"
#include "platform/ModSetting.h"

namespace {

int ReadInt(const QString& text, const char* what) {
  bool ok = false;
  const int v = text.toInt(&ok);
  if (!ok) CliUsageError(QStringLiteral("%1 is not a whole number: %2").arg(what, text));
  return v;
}

QJsonValue Tags(const QStringList& args) {
  if (args.size() != 1) CliUsageError(QStringLiteral("tags takes one FILE"));
  CliAudioSession session;
  clsItem item;
  item.File = CliAbsolutePath(args[0]);
  ModSongInfo::LazyRead(item);
  QJsonObject out = ItemJson::ToJson(item);
  out[QStringLiteral("details")] = ModSongInfo::DetailsLine(item);
  out[QStringLiteral("length")] = ModSongInfo::LengthText(item);
  const ReplayGain::Values gain = ReplayGain::Read(item.File);
  auto number = [](const std::optional<double>& v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
  };
  out[QStringLiteral("replaygain")] = QJsonObject{{QStringLiteral("track_gain"), number(gain.trackGain)},
                                                  {QStringLiteral("track_peak"), number(gain.trackPeak)},
                                                  {QStringLiteral("album_gain"), number(gain.albumGain)},
                                                  {QStringLiteral("album_peak"), number(gain.albumPeak)}};
  return out;
}

QJsonValue Lrc(const QStringList& args) {
  if (args.isEmpty()) CliUsageError(QStringLiteral("lrc takes a FILE"));
  const QString path = CliAbsolutePath(args[0]);
  const bool lrcFile = path.endsWith(QStringLiteral(".lrc"), Qt::CaseInsensitive);
  std::vector<double> positions;
  for (qsizetype i = 1; i < args.size(); ++i) {
    if (args[i] == QStringLiteral("--at")) continue;
    if (i == 1) CliUsageError(QStringLiteral("unknown argument: %1").arg(args[i]));
    bool ok = false;
    const double s = args[i].toDouble(&ok);
    if (!ok) CliUsageError(QStringLiteral("not a position in seconds: %1").arg(args[i]));
    positions.push_back(s);
  }
  // A song stands for the lyrics file beside it, then for the lyrics in its tags, as the player
  // finds them.
  modLrc::LoadLyrics(lrcFile ? path : modLrc::LrcPathOf(path), lrcFile ? QString() : path);
  QJsonArray lines;
  for (int i = 0; modLrc::LrcLoaded && i <= modLrc::LrcCount; ++i) {
    const modLrc::LrcLine& l = modLrc::LrcLines[size_t(i)];
    QJsonObject line{{QStringLiteral("text"), l.LyricText}, {QStringLiteral("start"), double(l.StartTime)}};
    if (!l.Words.empty()) {
      QJsonArray words;
      for (const modLrc::LrcWord& w : l.Words)
        words.append(
            QJsonObject{{QStringLiteral("start"), double(w.StartTime)}, {QStringLiteral("text"), w.Text}});
      line[QStringLiteral("words")] = words;
    }
    lines.append(line);
  }
  QJsonArray current;
  for (double pos : positions) {
    bool restart = false;
    current.append(modLrc::FindLrcLine(pos, restart) ? modLrc::LrcCurrent : -1);
  }
  return QJsonObject{{QStringLiteral("count"), modLrc::LrcLoaded ? modLrc::LrcCount : 0},
                     {QStringLiteral("source"), modLrc::LrcSource},
                     {QStringLiteral("lines"), lines},
                     {QStringLiteral("current"), current}};
}

QJsonValue Art(const QStringList& args) {
  if (args.isEmpty()) CliUsageError(QStringLiteral("art takes a SONG"));
  const QString song = CliAbsolutePath(args[0]);
  QString png;
  int w = 120, h = 120;
  for (qsizetype i = 1; i < args.size(); ++i) {
    if (args[i] == QStringLiteral("--png") && i + 1 < args.size()) {
      png = CliAbsolutePath(args[++i]);
    } else if (args[i] == QStringLiteral("--size") && i + 2 < args.size()) {
      w = ReadInt(args[i + 1], "width");
      h = ReadInt(args[i + 2], "height");
      i += 2;
      if (w <= 0 || h <= 0 || qint64(w) * h > 100'000'000) CliUsageError(QStringLiteral("a bad area size"));
    } else {
      CliUsageError(QStringLiteral("unknown argument: %1").arg(args[i]));
    }
  }
  QImage area(w, h, QImage::Format_RGB32);
  const modAlbumArt::AlbumArt art = modAlbumArt::ShowAlbumArt(song, area);
  QJsonObject out;
  switch (art.source) {
    case modAlbumArt::AlbumArt::Source::None:
      out[QStringLiteral("source")] = QStringLiteral("none");
      break;
    case modAlbumArt::AlbumArt::Source::Folder:
      out[QStringLiteral("source")] = QStringLiteral("folder");
      out[QStringLiteral("file")] = art.file;
      break;
    case modAlbumArt::AlbumArt::Source::Embedded: {
      const QSize size = modAlbumArt::PictureSize(art.embedded.data);
      out[QStringLiteral("source")] = QStringLiteral("embedded");
      out[QStringLiteral("mime")] = art.embedded.mime;
      out[QStringLiteral("bytes")] = double(art.embedded.data.size());
      out[QStringLiteral("width")] = size.isValid() ? size.width() : 0;
      out[QStringLiteral("height")] = size.isValid() ? size.height() : 0;
      break;
    }
  }
  // The area is drawn only when the player would show it.
  if (!png.isEmpty() && art.source != modAlbumArt::AlbumArt::Source::None && !area.save(png, "PNG"))
    CliInputError(QStringLiteral("cannot write %1").arg(png));
  return out;
}

static CliRegistrar tagsCommand({"tags", "FILE", Tags});
static CliRegistrar lrcCommand({"lrc", "FILE [--at S...]", Lrc});
static CliRegistrar artCommand({"art", "SONG [--png OUT] [--size W H]", Art});

}  // namespace
