#include "audio/ModBass.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "audio/AudioSession.h"
#include "audio/ReplayGain.h"

namespace ModBass {

QString SupportedExtPattern;
QString OpenFilter;

namespace {

const QString kAudioPatterns = QStringLiteral("*.mp2;*.mp3;*.ogg;*.wav");
const QString kListPatterns = QStringLiteral("*.m3u8;*.m3u;*.pls;*.cue");

// The plug-in folder only, not its subfolders, in the order the system lists it.
QStringList PluginFiles(const QString& folder) {
  static const QRegularExpression dll(QRegularExpression::anchoredPattern(QStringLiteral(".*\\.dll")),
                                      QRegularExpression::CaseInsensitiveOption);
  QStringList found;
  if (folder.isEmpty()) return found;
  QDir dir(folder);
  const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
  for (const QString& name : names)
    if (dll.match(name).hasMatch()) found << dir.filePath(name);
  return found;
}

// The folders' plug-ins in turn; a file name (case ignored) that an earlier folder holds is left
// out of a later one.
QStringList PluginFiles(const QStringList& folders) {
  QStringList found, names;
  for (const QString& folder : folders)
    for (const QString& file : PluginFiles(folder)) {
      const QString name = QFileInfo(file).fileName().toCaseFolded();
      if (names.contains(name)) continue;
      names << name;
      found << file;
    }
  return found;
}

// Which entry of the tray's volume submenu a volume checks; 0 for the gaps between entries
// (1001..1099, 2001..2099 ...), which leave the check where it was.
int MenuIndexFor(int volume) {
  if (volume <= 0) return 1;
  if (volume <= 1000) return 2;
  const int thousands = (volume - 1) / 1000;   // 1..9
  const int rest = volume - thousands * 1000;  // 1..1000
  return rest >= 100 ? thousands + 2 : 0;
}

}  // namespace

void LoadPlugins(const QString& pluginFolder) { LoadPlugins(QStringList{pluginFolder}); }

void LoadPlugins(const QStringList& pluginFolders) {
  QString filterList = QCoreApplication::translate("ModBass", "播放清單") + QStringLiteral(" (") +
                       kListPatterns + QStringLiteral(")|") + kListPatterns + QStringLiteral("|") +
                       QCoreApplication::translate("ModBass", "BASS 內建解碼核心") + QStringLiteral(" (") +
                       kAudioPatterns + QStringLiteral(")|") + kAudioPatterns;
  QString allPatterns = kAudioPatterns;

  for (const QString& file : PluginFiles(pluginFolders)) {
    AudioLibrary::Handle plugin = AudioLibrary::PluginLoad(file);
    if (plugin == 0) continue;
    for (const AudioLibrary::PluginFormat& f : AudioLibrary::PluginGetInfo(plugin)) {
      filterList +=
          QStringLiteral("|") + f.name + QStringLiteral(" (") + f.exts + QStringLiteral(")|") + f.exts;
      allPatterns += QStringLiteral(";") + f.exts;
    }
  }

  SupportedExtPattern = QString(allPatterns).replace(QStringLiteral(";*."), QStringLiteral("|")).mid(2);
  OpenFilter = QCoreApplication::translate("ModBass", "所有已支援檔案") + QStringLiteral(" (") + allPatterns +
               QStringLiteral(")|") + allPatterns + QStringLiteral(";") + kListPatterns +
               QStringLiteral("|") + filterList;
}

AudioLibrary::Handle OpenStream(AudioLibrary::Library& library, const QString& Path) {
  return library.StreamCreateFile(Path);
}

void ApplyReplayGain(AudioSession& session, AudioLibrary::Handle stream, const QString& path) {
  const int mode = session.GainMode;
  // Off reads no tags and leaves the sound exactly as decoded.
  if (mode == ReplayGain::Off) {
    session.Library().ChannelSetGain(stream, 1.0f);
    return;
  }
  ReplayGain::Values v = ReplayGain::Read(path);
  if (session.Hooks.measuredGains) session.Hooks.measuredGains(path, v);
  const double preamp = session.GainPreamp;
  session.Library().ChannelSetGain(stream, float(ReplayGain::Scale(v, mode, preamp)),
                                   ReplayGain::NeedsLimiter(v, mode, preamp));
}

namespace {

void ShowStarted(AudioSession& session, const QString& Path, std::uint64_t StartByte, std::uint64_t EndByte) {
  PlayHooks& hooks = session.Hooks;
  // A track that runs to its file's end still starts at its own first byte; the lyrics of the
  // track are loaded knowing where it starts.
  session.SegmentStart = StartByte;
  session.SegmentEnd = EndByte;
  if (hooks.loadLyrics) {
    // The path without its extension; a dot in a folder name is not an extension.
    const int slash = Path.lastIndexOf(QLatin1Char('/'));
    const int dot = Path.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > slash ? Path.left(dot) : Path;
    hooks.loadLyrics(stem + QStringLiteral(".lrc"), Path);
  }
  if (hooks.setSeekMax) hooks.setSeekMax(SongSeconds(session));
}

// The next track of the same image, starting where the playing one ends, while the sound is
// right at that joint: the stream plays on into it without a seek.
bool ContinuesTrack(AudioSession& session, const QString& Path, std::uint64_t StartByte) {
  if (session.SegmentEnd == 0 || StartByte != session.SegmentEnd || session.CurrentStream == 0) return false;
  if (session.Library().ChannelIsActive(session.CurrentStream) != AudioLibrary::Playing) return false;
  if (session.Library().StreamFileName(session.CurrentStream) != Path) return false;
  const double heard = double(session.Library().ChannelGetPosition(session.CurrentStream));
  return std::fabs(heard - double(StartByte)) <= 0.1 * BytesPerSecond;
}

}  // namespace

void PlayFile(AudioSession& session, const QString& Path, std::uint64_t StartByte, std::uint64_t EndByte) {
  if (ContinuesTrack(session, Path, StartByte)) {
    session.Following().Cancel();
    session.Library().ChannelSetSection(session.CurrentStream, StartByte, 0);
    ShowStarted(session, Path, StartByte, EndByte);
    return;
  }
  // The song that has already taken over from the one before (its effects with it) is adopted as
  // it plays; anything else prepared is dropped.
  if (const AudioLibrary::Handle started = session.Following().TakeStarted({Path, StartByte, EndByte})) {
    session.Library().StreamFree(session.CurrentStream);
    session.CurrentStream = started;
    ShowStarted(session, Path, StartByte, EndByte);
    return;
  }

  session.Library().StreamFree(session.CurrentStream);
  session.CurrentStream = 0;

  session.CurrentStream = OpenStream(session.Library(), Path);
  if (session.CurrentStream == 0) return;

  PlayHooks& hooks = session.Hooks;
  if (hooks.applyEqualizer) hooks.applyEqualizer(session.CurrentStream);
  ApplyReplayGain(session, session.CurrentStream, Path);

  ShowStarted(session, Path, StartByte, EndByte);
  // A track that starts at or past its end, or past its file's sound (an index beyond it), has
  // nothing to play: its stream ends at once rather than playing the file from its start.
  const bool empty = EndByte != 0 && EndByte <= StartByte;
  session.Library().ChannelSetSection(session.CurrentStream, StartByte, empty ? EndByte : 0);
  if (StartByte != 0)
    SetPositionBytes(session.Library(), session.CurrentStream,
                     std::min(StartByte, session.Library().ChannelGetLength(session.CurrentStream)));

  session.Library().ChannelPlay(session.CurrentStream, false);
}

double SecondsToEnd(AudioSession& session, double positionSeconds) {
  const std::uint64_t end = session.SegmentEnd != 0
                                ? session.SegmentEnd
                                : session.Library().ChannelGetLength(session.CurrentStream);
  return double(end) / double(BytesPerSecond) - positionSeconds;
}

double SongSeconds(AudioSession& session) {
  const std::uint64_t end = session.SegmentEnd != 0
                                ? session.SegmentEnd
                                : session.Library().ChannelGetLength(session.CurrentStream);
  return end > session.SegmentStart ? double(end - session.SegmentStart) / double(BytesPerSecond) : 0.0;
}

bool PlayOnInto(AudioSession& session, const NextStream::Key& next) {
  if (session.CurrentStream == 0 || session.SegmentEnd == 0) return false;
  const bool on = !next.path.isEmpty() && next.start == session.SegmentEnd &&
                  session.Library().StreamFileName(session.CurrentStream) == next.path;
  session.Library().ChannelSetSection(session.CurrentStream, session.SegmentStart,
                                      on ? 0 : session.SegmentEnd);
  return on;
}

void FreeCurrent(AudioSession& session) {
  session.Following().Cancel();
  session.Library().StreamFree(session.CurrentStream);
  session.CurrentStream = 0;
  session.SegmentEnd = 0;
}

double PositionSeconds(AudioLibrary::Library& library, AudioLibrary::Handle Handle) {
  return AudioLibrary::ChannelBytes2Seconds(Handle, library.ChannelGetPosition(Handle));
}

double LengthSeconds(AudioLibrary::Library& library, AudioLibrary::Handle Handle) {
  return AudioLibrary::ChannelBytes2Seconds(Handle, library.ChannelGetLength(Handle));
}

double BytesToSeconds(AudioLibrary::Handle Handle, std::uint64_t Bytes) {
  return AudioLibrary::ChannelBytes2Seconds(Handle, Bytes);
}

void SetPositionBytes(AudioLibrary::Library& library, AudioLibrary::Handle Handle, std::uint64_t Bytes) {
  library.ChannelSetPosition(Handle, Bytes);
}

int SetVolume(AudioSession& session, int Volume) {
  const int volume = std::clamp(Volume, 0, 10000);
  if (int index = MenuIndexFor(volume)) session.VolumeMenuIndex = index;
  session.Library().SetStreamVolume(volume);
  return volume;
}

QString ChannelCountText(AudioLibrary::Library& library, AudioLibrary::Handle Handle) {
  return QString::number(library.ChannelGetChannels(Handle));
}

std::int32_t SampleRate(AudioLibrary::Library& library, AudioLibrary::Handle Handle) {
  return SampleRateOf(library.ChannelGetFreq(Handle));
}

std::int32_t SampleRateOf(float Hz) {
  const double hz = std::nearbyint(double(Hz));  // halves to even
  return std::isfinite(hz) ? std::int32_t(std::clamp(hz, -2147483648.0, 2147483647.0)) : 0;
}

std::int64_t ShownSeconds(double Seconds) {
  // nearbyint rounds halves to even in the default rounding mode. A negative or non-finite time
  // (a position read before a track's start) shows as 0:00 rather than a text like "0:-05".
  double rounded = std::isfinite(Seconds) ? std::nearbyint(Seconds) : 0.0;
  if (rounded < 0) rounded = 0;
  return std::int64_t(std::min(rounded, 9.0e15));
}

QString FormatSeconds(std::int64_t s) {
  return QString::number(s / 60) + QLatin1Char(':') +
         QString::number(s % 60).rightJustified(2, QLatin1Char('0'));
}

QString FormatTime(double Seconds) { return FormatSeconds(ShownSeconds(Seconds)); }

}  // namespace ModBass
