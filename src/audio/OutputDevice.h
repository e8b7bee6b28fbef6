#pragma once
// The SDL2 audio device: 44 100 Hz 16-bit stereo, filled on SDL's own callback thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SdlAudioApi;

class OutputDevice {
 public:
  using Fill = std::function<void(std::int16_t* interleaved, int frames)>;
  // About 93 ms: the device wakes the output thread as seldom as other players do, and the heard
  // position still follows the clock inside each block.
  static constexpr int kBlockFrames = 4096;

  // The device of that name (SDL's), the default one when the name is empty or no such device
  // opens; when none opens, SDL's silent "dummy" driver (said once on stderr).
  static std::unique_ptr<OutputDevice> Open(Fill fill, const std::string& name = {});
  // The names of the system's playback devices, as SDL lists them.
  static std::vector<std::string> Names();
  ~OutputDevice();
  // Frames handed over but not yet heard: one block on a real card, none on the silent drivers.
  int LatencyFrames() const { return m_latency; }
  OutputDevice(const OutputDevice&) = delete;
  OutputDevice& operator=(const OutputDevice&) = delete;

 private:
  explicit OutputDevice(Fill fill) : m_fill(std::move(fill)) {}
  bool TryOpen(const SdlAudioApi& sdl, const std::string& name);
  static void Callback(void* self, std::uint8_t* stream, int len);

  Fill m_fill;
  bool m_subsystem = false;
  std::uint32_t m_device = 0;  // SDL_AudioDeviceID
  int m_latency = 0;
};
