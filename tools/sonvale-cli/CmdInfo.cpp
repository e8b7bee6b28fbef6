// sonvale-cli tags and lrc: a song's details and its lyrics timeline, read by the player's own
// code.

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include "CliAudioSession.h"
#include "CliCommand.h"
#include "CliUsage.h"
#include "ItemJson.h"
#include "audio/AudioLibrary.h"
#include "audio/ModBass.h"
#include "info/ModSongInfo.h"
#include "info/modLrc.h"
#include "platform/ModSetting.h"

namespace {

QJsonObject TagsOf(const QString& arg) {
  clsItem item;
  item.File = CliAbsolutePath(arg);
  ModSongInfo::LazyRead(item);
  QJsonObject out = ItemJson::ToJson(item);
  out[QStringLiteral("details")] = ModSongInfo::DetailsLine(item);
  out[QStringLiteral("length")] = ModSongInfo::LengthText(item);
  return out;
}

// Several files share one start of the tool: {"items": [...]}, one per file in order.
QJsonValue Tags(const QStringList& args) {
  if (args.isEmpty()) CliUsageError(QStringLiteral("tags takes a FILE"));
  CliAudioSession session;
  if (args.size() == 1) return TagsOf(args[0]);
  QJsonArray items;
  for (const QString& a : args) items.append(TagsOf(a));
  return QJsonObject{{QStringLiteral("items"), items}};
}

QJsonValue Lrc(const QStringList& args) {
  if (args.isEmpty()) CliUsageError(QStringLiteral("lrc takes a FILE"));
  QString path = CliAbsolutePath(args[0]);
  // A song stands for the lyrics file beside it, as the player finds it.
  if (!path.endsWith(QStringLiteral(".lrc"), Qt::CaseInsensitive)) path = modLrc::LrcPathOf(path);
  std::vector<double> positions;
  for (qsizetype i = 1; i < args.size(); ++i) {
    if (args[i] == QStringLiteral("--at")) continue;
    if (i == 1) CliUsageError(QStringLiteral("unknown argument: %1").arg(args[i]));
    bool ok = false;
    const double s = args[i].toDouble(&ok);
    if (!ok) CliUsageError(QStringLiteral("not a position in seconds: %1").arg(args[i]));
    positions.push_back(s);
  }
  modLrc::LoadLrc(path);
  QJsonArray lines;
  for (int i = 0; modLrc::LrcLoaded && i <= modLrc::LrcCount; ++i)
    lines.append(QJsonObject{{QStringLiteral("text"), modLrc::LrcLines[size_t(i)].LyricText},
                             {QStringLiteral("start"), double(modLrc::LrcLines[size_t(i)].StartTime)}});
  QJsonArray current;
  for (double pos : positions) {
    bool restart = false;
    current.append(modLrc::FindLrcLine(pos, restart) ? modLrc::LrcCurrent : -1);
  }
  return QJsonObject{{QStringLiteral("count"), modLrc::LrcLoaded ? modLrc::LrcCount : 0},
                     {QStringLiteral("lines"), lines},
                     {QStringLiteral("current"), current}};
}

static CliRegistrar tagsCommand({"tags", CliUsageOf("tags"), Tags});
static CliRegistrar lrcCommand({"lrc", CliUsageOf("lrc"), Lrc});

}  // namespace
