#pragma once
// The player's wrapper of the audio library: the one playing stream, the plug-ins and the
// file-type lists made from them, byte and second conversions, the global volume, time texts.
// Its state (CurrentStream, SegmentStart, the hooks) lives in the AudioSession made in main.
// The audio engine knows nothing of the windows: what PlayFile must tell the rest of the player
// (equaliser, lyrics, seek bar) goes through the session's Hooks, which the upper layers install.

#include <QString>
#include <QStringList>
#include <cstdint>

#include "audio/AudioLibrary.h"
#include "audio/AudioSession.h"
#include "audio/NextStream.h"
#include "audio/ReplayGain.h"

namespace ModBass {

constexpr std::uint32_t BytesPerSecond = 176400;

// The file types of the plug-ins loaded, as the song searches' pattern and the add picker's filter
// list. Process-wide as the plug-ins are (they stay mapped until exit, for every library): the
// storage layer's searches read the pattern on their worker threads, which know no session.
// Written by LoadPlugins before the first search.
extern QString SupportedExtPattern;  // "mp2|mp3|ogg|wav|flac..."
extern QString OpenFilter;           // description|pattern|description|pattern...

// Loads every *.dll of `pluginFolder` (that folder only, case ignored) and builds the lists.
void LoadPlugins(const QString& pluginFolder);
// The same over several folders in turn; a file name (case ignored) that an earlier folder holds
// is not loaded again from a later one.
void LoadPlugins(const QStringList& pluginFolders);
AudioLibrary::Handle OpenStream(AudioLibrary::Library& library, const QString& Path);
// Plays Path from StartByte to EndByte (0: to the file's end), the session's following stream
// adopted or dropped and its ReplayGain applied. The stream plays on past EndByte until
// PlayOnInto has decided what follows the track.
void PlayFile(AudioSession& session, const QString& Path, std::uint64_t StartByte, std::uint64_t EndByte);
// Seconds from `positionSeconds` to the end of the playing song: its track's end for a CUE track.
double SecondsToEnd(AudioSession& session, double positionSeconds);
// The playing song's length in seconds: its track's for a CUE track, whatever the seek bar's range.
double SongSeconds(AudioSession& session);
// What follows the playing CUE track (an empty path: nothing): the next track of the same image
// plays on in the same stream (true); anything else finds the stream ending at the track's last
// byte, where a queued follower or a loop takes over (false). A whole file is left as it is.
bool PlayOnInto(AudioSession& session, const NextStream::Key& next);
// Frees the session's CurrentStream and whatever the session prepared to follow it.
void FreeCurrent(AudioSession& session);
// The ReplayGain scale of the session's mode (GainMode) from the file's tags.
void ApplyReplayGain(AudioSession& session, AudioLibrary::Handle stream, const QString& path);
double PositionSeconds(AudioLibrary::Library& library, AudioLibrary::Handle Handle);
double LengthSeconds(AudioLibrary::Library& library, AudioLibrary::Handle Handle);
double BytesToSeconds(AudioLibrary::Handle Handle, std::uint64_t Bytes);
void SetPositionBytes(AudioLibrary::Library& library, AudioLibrary::Handle Handle, std::uint64_t Bytes);
// The global volume, clamped to 0..10000; the volume set is returned for the caller to store.
int SetVolume(AudioSession& session, int Volume);
QString ChannelCountText(AudioLibrary::Library& library, AudioLibrary::Handle Handle);
std::int32_t SampleRate(AudioLibrary::Library& library, AudioLibrary::Handle Handle);
std::int32_t SampleRateOf(float Hz);  // a rate in Hz as SampleRate gives it
// The whole seconds that FormatTime shows for a time, and their text ("m:ss").
std::int64_t ShownSeconds(double Seconds);
QString FormatSeconds(std::int64_t Seconds);
QString FormatTime(double Seconds);

}  // namespace ModBass
