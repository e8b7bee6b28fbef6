#pragma once
// The audio library: every sound the player makes goes through these calls.
//
// Handles are 32-bit integers, 0 means none, and every call on handle 0 is harmless.
// Byte positions and lengths count the decoded sound as 44 100 Hz, 16-bit stereo
// (176 400 bytes a second) whatever the file's own rate and channel count.
// All calls are made from the user-interface thread; the output runs on a thread of its own
// inside the library. The player makes one Library (in its audio session) and hands it down;
// sonvale-cli, each test and benchmark that plays makes its own.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/IDecoder.h"

namespace AudioLibrary {

using Handle = std::uint32_t;

constexpr std::uint32_t kBytesPerSecond = 176400;

// Activity states, as the player tests them.
enum Activity : std::uint32_t { Stopped = 0, Playing = 1, Stalled = 2, Paused = 3 };

// Tag block types for TagReader::ReadEx.
enum TagType : int { TagID3 = 0, TagID3v2 = 1, TagOgg = 2, TagApe = 6, TagMp4 = 7, TagWma = 8 };

// Parameters of one peaking equaliser band.
struct ParamEq {
  float center = 80.0f;     // Hz
  float bandwidth = 12.0f;  // semitones
  float gain = 0.0f;        // dB
};

struct PluginFormat {
  std::uint32_t ctype = 0;
  QString name;  // e.g. "FLAC"
  QString exts;  // e.g. "*.flac" or "*.m4a;*.mp4"
};

// The system's playback devices by name (the default is not among them).
QStringList OutputDevices();

Handle PluginLoad(const QString& path);  // 0 when refused
std::vector<PluginFormat> PluginGetInfo(Handle plugin);
void PluginFreeAll();  // forgets the plug-ins; their code stays mapped until exit

// The decoder a stream of `path` would read, on its own: the file's own rate and channel count,
// none of a stream's conversion, effects or volume, and no handle. For measuring a sound on any
// thread; null when the file does not decode.
DecoderPtr OpenSource(const QString& path);

// What a stream of `path` would report (ChannelGetLength, StreamGetFileSize, ChannelGetFreq,
// ChannelGetChannels), with no library and no handle: for measuring songs on any thread.
struct StreamFigures {
  bool decodes = false;  // false: StreamCreateFile would give 0, and the rest stays 0
  std::uint64_t lengthBytes = 0;
  std::uint64_t fileSize = 0;
  float freq = 0.0f;
  int channels = 0;
};
StreamFigures MeasureFile(const QString& path);

// The byte unit is the same for every stream, so these also convert for handle 0.
double ChannelBytes2Seconds(Handle stream, std::uint64_t bytes);
std::uint64_t ChannelSeconds2Bytes(Handle stream, double seconds);

// The streams, their effects, the volume and the output device of one player. Destroying it
// closes the device first (its callback thread reads the streams), then frees the streams.
class Library {
 public:
  Library();
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // device -1: the default output (falls back to a silent real-time device when none opens), opened
  // by the first ChannelPlay or by OpenDevice; device 0: no output at all, streams are only decoded
  // (see ChannelRender).
  bool Init(int device, int freq);
  // Opens the output of an initialised library now rather than at the first sound: true when it is
  // open or the library has none, false when no device at all opens.
  bool OpenDevice();
  // The output device by name (empty: the system's default). The opening takes it, or the default
  // when it is gone; once open, the sound moves there at once, every stream where it was heard.
  bool SetOutputDevice(const QString& name);
  void Free();
  bool IsInitialised();

  void SetStreamVolume(int volume);  // 0..10000, linear, applies to every stream
  int StreamVolume();

  Handle StreamCreateFile(const QString& path);  // 0 when the file does not decode
  bool StreamFree(Handle stream);
  QString StreamFileName(Handle stream);

  bool ChannelPlay(Handle stream, bool restart);
  bool ChannelPause(Handle stream);
  std::uint32_t ChannelIsActive(Handle stream);

  std::uint64_t ChannelGetPosition(Handle stream);  // what is being heard
  std::uint64_t ChannelGetLength(Handle stream);
  bool ChannelSetPosition(Handle stream, std::uint64_t bytes);

  int ChannelGetChannels(Handle stream);  // the file's own channel count
  float ChannelGetFreq(Handle stream);    // the file's own sample rate in Hz
  std::uint64_t StreamGetFileSize(Handle stream);

  // 4096-point FFT of the latest output (mono mix, Hann window): 2048 magnitudes, a full-scale
  // sine on a bin gives about 0.5. Returns false (and zeros) when nothing plays; a paused stream
  // gives the spectrum where it paused. Only the first `bins` magnitudes are worked out (a display
  // that shows the low end asks for no more); the rest stay zero.
  bool ChannelGetFFT4096(Handle stream, float* magnitudes2048, int bins = 2048);

  // Decoding without a device: fills up to `frames` stereo frames of 16-bit output, after the
  // stream's effects and the global volume, and returns the frames written (0 at the end, and for
  // a stream that the output device is playing).
  int ChannelRender(Handle stream, std::int16_t* interleaved, int frames);

  // `next` (a stream not yet played) plays on straight after the last sample of `stream`, in the
  // same device block, and takes over its effects; 0 clears. `stream` then ends as usual, and
  // `next` reports Playing from the moment it took over. The device output only: a render does not
  // follow.
  bool ChannelSetNext(Handle stream, Handle next);
  // The device plays `stream` again from its first sample (its section's) straight after its last, for as
  // long as the flag is set: the stream never ends meanwhile. The device output only.
  bool ChannelSetLoop(Handle stream, bool loop);
  // The part of the file that the stream plays, as byte positions: it ends after the byte before
  // `endBytes` (0: at the file's end), in the device output and in a render alike (a follower
  // takes over there), and a loop or a restart goes back to `startBytes`. Positions, the length
  // and seeks stay the whole file's. The whole file by default.
  bool ChannelSetSection(Handle stream, std::uint64_t startBytes, std::uint64_t endBytes);
  // A linear scale on the decoded sound before the effects (ReplayGain); 1 by default.
  // `softLimit` passes the stream's output through a soft limiter, for a scale that raises a sound
  // whose peak is not known: what lies near full scale is bent below it instead of clipped.
  bool ChannelSetGain(Handle stream, float scale, bool softLimit = false);

  Handle ChannelSetFX(Handle stream);  // a peaking equaliser band; 0 on failure
  bool ChannelRemoveFX(Handle stream, Handle fx);
  bool FXSetParameters(Handle fx, const ParamEq& params);
  bool FXGetParameters(Handle fx, ParamEq& params);

  struct State;  // defined with the calls

 private:
  std::unique_ptr<State> m_state;
};

}  // namespace AudioLibrary
