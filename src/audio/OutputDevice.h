#pragma once
// The audio device: 44 100 Hz 16-bit stereo, filled on a thread of the sound library's own.
// Straight into a PulseAudio (or PipeWire) server when one answers and no SDL driver is asked
// for by name, through SDL2 otherwise.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SdlAudioApi;
class PulseOutput;

class OutputDevice {
 public:
  // Writes `frames` frames, told how many frames the device holds before them (so that the heard
  // position follows); false when nothing plays (the frames are then silence).
  using Fill = std::function<bool(std::int16_t* interleaved, int frames, int queuedFrames)>;
  // Sets every playing sound back to what is being heard: the device dropped the rest.
  using Rewind = std::function<void()>;
  // SDL's block, about 93 ms: the device wakes the output thread as seldom as other players do,
  // and the heard position still follows the clock inside each block.
  static constexpr int kBlockFrames = 4096;

  // The device of that name (as SDL names it: a sound server's sink by its description), the
  // default one when the name is empty or no such device opens; when none opens, SDL's silent
  // "dummy" driver (said once on stderr).
  static std::unique_ptr<OutputDevice> Open(Fill fill, const std::string& name = {}, Rewind rewind = {});
  // The names of the system's playback devices: the sound server's sinks by their descriptions, or
  // as SDL lists them.
  static std::vector<std::string> Names();
  ~OutputDevice();
  // What the device holds no longer stands (a pause, a seek, another song): it is dropped, the
  // sound is set back with the rewind and written anew at once. SDL's device holds one block and
  // lets it play out.
  void Restart();
  // The same a moment later, once for a burst of calls (the volume, the effects).
  void RefreshSoon();
  OutputDevice(const OutputDevice&) = delete;
  OutputDevice& operator=(const OutputDevice&) = delete;

 private:
  explicit OutputDevice(Fill fill);
  bool TryOpen(const SdlAudioApi& sdl, const std::string& name);
  static void Callback(void* self, std::uint8_t* stream, int len);

  Fill m_fill;
  std::unique_ptr<PulseOutput> m_pulse;
  bool m_subsystem = false;
  std::uint32_t m_device = 0;  // SDL_AudioDeviceID
  int m_latency = 0;
};
