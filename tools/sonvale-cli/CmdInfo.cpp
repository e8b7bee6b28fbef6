// sonvale-cli tags and lrc: a song's details and its lyrics timeline, read by the player's own
// code.

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include "CliAudioSession.h"
#include "CliCommand.h"
#include "CliUsage.h"
#include "ItemJson.h"
#include "app/Settings.h"
#include "audio/AudioLibrary.h"
#include "audio/ModBass.h"
#include "audio/ReplayGain.h"
#include "audio/TagFormat.h"
#include "info/LrcState.h"
#include "info/ModSongInfo.h"
#include "info/TagLyrics.h"
#include "platform/IconvModules.h"
#include "platform/ModSetting.h"
#include "storage/ModTextFile.h"

namespace {

// "encoding" and "confidence" where legacy text was read, nothing where it was not.
void PutEncoding(QJsonObject& out, const QString& encoding, double confidence) {
  if (encoding.isEmpty()) return;
  out[QStringLiteral("encoding")] = encoding;
  out[QStringLiteral("confidence")] = confidence;
}

QJsonObject TagsOf(const QString& arg) {
  clsItem item;
  item.File = CliAbsolutePath(arg);
  ModSongInfo::LazyRead(item, ModSongInfo::TagCaseFor(CliSettings().KeepTagCase));
  QJsonObject out = ItemJson::ToJson(item);
  out[QStringLiteral("details")] = ModSongInfo::DetailsLine(item);
  out[QStringLiteral("length")] = ModSongInfo::LengthText(item);
  // The block the record's texts come from: the first with text, in the tag reader's order.
  const TagFormat::Blocks blocks = TagFormat::ReadBlocks(item.File);
  for (const auto* block : {&blocks.id3v2, &blocks.ogg, &blocks.ape, &blocks.mp4, &blocks.wma, &blocks.id3v1})
    if (*block && (*block)->HasText()) {
      PutEncoding(out, (*block)->encoding, (*block)->confidence);
      break;
    }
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

// Several files share one start of the tool: {"items": [...]}, one per file in order.
QJsonValue Tags(const QStringList& args) {
  if (args.isEmpty()) CliUsageError(QStringLiteral("tags takes a FILE"));
  CliAudioSession session;
  if (args.size() == 1) return TagsOf(args[0]);
  const IconvModules iconvModules;  // many files may each hold legacy text
  QJsonArray items;
  for (const QString& a : args) items.append(TagsOf(a));
  return QJsonObject{{QStringLiteral("items"), items}};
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
  modLrc::LrcState lrc;
  lrc.LoadLyrics(lrcFile ? path : modLrc::LrcPathOf(path), lrcFile ? QString() : path);
  QJsonArray lines;
  for (int i = 0; lrc.LrcLoaded && i <= lrc.LrcCount; ++i) {
    const modLrc::LrcLine& l = lrc.LrcLines[size_t(i)];
    QJsonObject line{{QStringLiteral("text"), l.LyricText}, {QStringLiteral("start"), double(l.StartTime)}};
    if (!l.Words.empty()) {
      QJsonArray words;
      for (const modLrc::LrcWord& w : l.Words)
        words.append(
            QJsonObject{{QStringLiteral("start"), double(w.StartTime)}, {QStringLiteral("text"), w.Text}});
      line[QStringLiteral("words")] = words;
    }
    if (!l.Translations.isEmpty())
      line[QStringLiteral("translations")] = QJsonArray::fromStringList(l.Translations);
    lines.append(line);
  }
  QJsonArray current;
  for (double pos : positions) {
    bool restart = false;
    current.append(lrc.FindLrcLine(pos, restart) ? lrc.LrcCurrent : -1);
  }
  QJsonObject out{{QStringLiteral("count"), lrc.LrcLoaded ? lrc.LrcCount : 0},
                  {QStringLiteral("source"), lrc.LrcSource},
                  {QStringLiteral("lines"), lines},
                  {QStringLiteral("current"), current}};
  if (lrc.LrcSource == QStringLiteral("file")) {
    const ModTextFile::TextLines file = ModTextFile::ReadTextFile(lrcFile ? path : modLrc::LrcPathOf(path));
    PutEncoding(out, file.encoding, file.confidence);
  } else if (lrc.LrcSource != QStringLiteral("none")) {
    for (const TagLyrics::Candidate& c : TagLyrics::Read(path))
      if (c.source == lrc.LrcSource) {
        PutEncoding(out, c.encoding, c.confidence);
        break;
      }
  }
  return out;
}

static CliRegistrar tagsCommand({"tags", CliUsageOf("tags"), Tags});
static CliRegistrar lrcCommand({"lrc", CliUsageOf("lrc"), Lrc});

}  // namespace
