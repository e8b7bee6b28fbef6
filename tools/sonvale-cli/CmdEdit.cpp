// loudness and tag: a song's loudness measured and its tags written, by the player's own code.

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

#include "CliAudioSession.h"
#include "CliCommand.h"
#include "CliUsage.h"
#include "ItemJson.h"
#include "app/Settings.h"
#include "info/LoudnessScan.h"
#include "info/ModSongInfo.h"
#include "info/TagEditor.h"

namespace {

// A silent song has no loudness and no peak: null.
QJsonValue Finite(double v) { return std::isfinite(v) ? QJsonValue(v) : QJsonValue(QJsonValue::Null); }

QJsonValue Loudness(const QStringList& args) {
  if (args.isEmpty()) CliUsageError(QStringLiteral("loudness takes a FILE"));
  std::vector<LoudnessScan::Song> songs;
  // Every file of the command is one album, wherever it lies.
  for (const QString& a : args) songs.push_back({CliReadableFile(a), QStringLiteral("album")});
  CliAudioSession session;  // the plug-ins
  LoudnessScan scan(songs);
  scan.Start();
  scan.Wait();
  QJsonArray items;
  for (std::size_t i = 0; i < songs.size(); ++i) {
    const auto& track = scan.Outcomes()[i].track;
    if (!track) CliInputError(QStringLiteral("%1 does not decode").arg(songs[i].path));
    items.append(QJsonObject{{"lufs", Finite(track->lufs)},
                             {"true_peak", Finite(track->TruePeakDb())},
                             {"track_gain", track->Gain()},
                             {"track_peak", track->truePeak}});
  }
  const auto& album = scan.Outcomes().front().album;
  QJsonObject albumJson{{"lufs", album ? Finite(album->lufs) : QJsonValue()},
                        {"album_gain", album ? QJsonValue(album->Gain()) : QJsonValue()},
                        {"album_peak", album ? QJsonValue(album->truePeak) : QJsonValue()}};
  return QJsonObject{{"items", items}, {"album", albumJson}};
}

QJsonValue Tag(const QStringList& args) {
  QString file;
  TagEditor::Values values;
  bool any = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == QStringLiteral("--set")) {
      if (i + 1 >= args.size()) CliUsageError(QStringLiteral("--set needs KEY=VALUE"));
      const QString pair = args[++i];
      const qsizetype eq = pair.indexOf(QLatin1Char('='));
      const std::optional<TagEditor::Key> key = eq > 0 ? TagEditor::KeyNamed(pair.left(eq)) : std::nullopt;
      if (!key) CliUsageError(QStringLiteral("not a KEY=VALUE of a known key: %1").arg(pair));
      values[*key] = pair.mid(eq + 1);
      any = true;
    } else if (args[i].startsWith(QStringLiteral("--")) || !file.isEmpty()) {
      CliUsageError(QStringLiteral("unknown argument: %1").arg(args[i]));
    } else {
      file = args[i];
    }
  }
  if (file.isEmpty() || !any) CliUsageError(QStringLiteral("tag takes a FILE and at least one --set"));
  const QString path = CliReadableFile(file);
  TagEditor editor;
  if (!editor.Write(path, values))
    CliInputError(editor.ReadOnly()
                      ? QStringLiteral("%1 is read-only").arg(path)
                      : QStringLiteral("cannot write the tags of %1: %2").arg(path, editor.Error()));
  CliAudioSession session;
  clsItem item;
  item.File = path;
  ModSongInfo::LazyRead(item, ModSongInfo::TagCaseFor(CliSettings().KeepTagCase));
  return ItemJson::ToJson(item);
}

static CliRegistrar loudnessCommand({"loudness", CliUsageOf("loudness"), Loudness});
static CliRegistrar tagCommand({"tag", CliUsageOf("tag"), Tag});

}  // namespace
