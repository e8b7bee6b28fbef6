// probe and render: a file through the player's own audio code, with no sound device.
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QtEndian>
#include <cstring>
#include <vector>

#include "CliAudioSession.h"
#include "CliCommand.h"
#include "CliUsage.h"
#include "app/Settings.h"
#include "audio/AudioLibrary.h"
#include "audio/ModBass.h"
#include "audio/ReplayGain.h"
#include "playback/ModEqualizer.h"

namespace {

qint64 IntOption(const QString& name, const QString& value, qint64 min, qint64 max) {
  bool ok = false;
  const qint64 v = value.toLongLong(&ok);
  if (!ok || v < min || v > max)
    CliUsageError(QStringLiteral("%1 needs a whole number from %2 to %3").arg(name).arg(min).arg(max));
  return v;
}

QByteArray WavHeader(quint32 dataBytes) {
  QByteArray h(44, '\0');
  auto put32 = [&](int at, quint32 v) { qToLittleEndian<quint32>(v, h.data() + at); };
  auto put16 = [&](int at, quint16 v) { qToLittleEndian<quint16>(v, h.data() + at); };
  std::memcpy(h.data(), "RIFF", 4);
  put32(4, 36 + dataBytes);
  std::memcpy(h.data() + 8, "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);  // PCM
  put16(22, 2);
  put32(24, 44100);
  put32(28, 44100 * 4);
  put16(32, 4);
  put16(34, 16);
  std::memcpy(h.data() + 36, "data", 4);
  put32(40, dataBytes);
  return h;
}

QJsonObject ProbeOf(CliAudioSession& lib, const QString& path) {
  const AudioLibrary::Handle h = lib.Open(path);
  if (h == 0) return QJsonObject{{"decodable", false}};
  const std::uint64_t length = lib.Library().ChannelGetLength(h);
  return QJsonObject{{"decodable", true},
                     {"length_bytes", qint64(length)},
                     {"seconds", ModBass::LengthSeconds(lib.Library(), h)},
                     {"freq", ModBass::SampleRate(lib.Library(), h)},
                     {"channels", lib.Library().ChannelGetChannels(h)},
                     {"file_size", qint64(lib.Library().StreamGetFileSize(h))}};
}

// Several files share one start of the tool: {"items": [...]}, one per file in order. Every file
// must be readable, as a single one must.
QJsonValue Probe(const QStringList& args) {
  if (args.isEmpty()) CliUsageError(QStringLiteral("probe takes a FILE"));
  QStringList paths;
  for (const QString& a : args) paths << CliReadableFile(a);
  CliAudioSession lib;
  if (paths.size() == 1) return ProbeOf(lib, paths[0]);
  QJsonArray items;
  for (const QString& p : paths) items.append(ProbeOf(lib, p));
  return QJsonObject{{"items", items}};
}

QJsonValue Render(const QStringList& args) {
  QStringList plain;
  int eq = 0;
  int volume = 10000;
  qint64 from = 0, to = 0;
  int gainMode = ReplayGain::Off;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == "--eq" || a == "--volume" || a == "--from" || a == "--to" || a == "--replaygain") {
      if (i + 1 >= args.size()) CliUsageError(a + QStringLiteral(" needs a value"));
      const QString& v = args[++i];
      if (a == "--replaygain") {
        const QStringList modes = {QStringLiteral("off"), QStringLiteral("track"), QStringLiteral("album")};
        gainMode = int(modes.indexOf(v));
        if (gainMode < 0) CliUsageError(QStringLiteral("--replaygain takes off, track or album"));
      } else if (a == "--eq")
        eq = int(IntOption(a, v, 1, ModEqualizer::EntryCount));
      else if (a == "--volume")
        volume = int(IntOption(a, v, 0, 10000));
      else if (a == "--from")
        from = IntOption(a, v, 0, 0xFFFFFFFFll);
      else
        to = IntOption(a, v, 0, 0xFFFFFFFFll);
    } else if (a.startsWith("--")) {
      CliUsageError(QStringLiteral("unknown option ") + a);
    } else {
      plain << a;
    }
  }
  if (plain.size() != 2) CliUsageError(QStringLiteral("render takes FILE and OUT.wav"));
  // As for a cue track, an end of 0 means the end of the file.
  if (to != 0 && to <= from) CliUsageError(QStringLiteral("--to must lie after --from"));

  const QString path = CliReadableFile(plain[0]);
  const QString outPath = CliAbsolutePath(plain[1]);
  CliAudioSession lib;
  const AudioLibrary::Handle h = lib.Open(path);
  if (h == 0) CliInputError(QStringLiteral("%1 does not decode").arg(path));

  // The same effect and volume code as playback, without storing them as the player's settings.
  if (eq != 0) ModEqualizer(lib.Audio()).ApplyEqualizerTo(h, eq);
  if (gainMode != ReplayGain::Off) {
    const ReplayGain::Values v = ReplayGain::Read(path);
    const double preamp = CliSettings().ReplayGainPreamp;
    lib.Library().ChannelSetGain(h, float(ReplayGain::Scale(v, gainMode, preamp)),
                                 ReplayGain::NeedsLimiter(v, gainMode, preamp));
  }
  lib.Library().SetStreamVolume(volume);

  // Positions count whole frames of 4 bytes.
  from -= from % 4;
  std::int64_t framesLeft = to != 0 ? (to - from) / 4 : -1;
  bool atEnd = false;
  if (from != 0) atEnd = !lib.Library().ChannelSetPosition(h, std::uint64_t(from));

  QFile out(outPath);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
    CliInputError(QStringLiteral("cannot write %1").arg(outPath));
  out.write(WavHeader(0));
  constexpr int kBlock = 16384;
  std::vector<std::int16_t> block(std::size_t(kBlock) * 2);
  std::uint64_t bytes = 0;
  while (!atEnd && framesLeft != 0) {
    const int want = framesLeft < 0 ? kBlock : int(std::min<std::int64_t>(kBlock, framesLeft));
    const int got = lib.Library().ChannelRender(h, block.data(), want);
    if (got <= 0) break;
    if (framesLeft > 0) framesLeft -= got;
    if (bytes + std::uint64_t(got) * 4 > 0xFFFFFFFFull - 36) break;  // a WAV's sizes are 32-bit
    for (int i = 0; i < got * 2; ++i) block[std::size_t(i)] = qToLittleEndian(block[std::size_t(i)]);
    const qint64 n = qint64(got) * 4;
    if (out.write(reinterpret_cast<const char*>(block.data()), n) != n)
      CliInputError(QStringLiteral("cannot write %1").arg(outPath));
    bytes += std::uint64_t(n);
  }
  if (!out.seek(0) || out.write(WavHeader(quint32(bytes))) != 44 || !out.flush())
    CliInputError(QStringLiteral("cannot write %1").arg(outPath));
  out.close();
  return QJsonObject{{"bytes", qint64(bytes)}};
}

static CliRegistrar probeCommand({"probe", CliUsageOf("probe"), Probe});
static CliRegistrar renderCommand({"render", CliUsageOf("render"), Render});

}  // namespace
