#pragma once
// The SDL2 audio device: 44 100 Hz 16-bit stereo, filled on SDL's own callback thread.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>

class OutputDevice {
 public:
  using Fill = std::function<void(std::int16_t* interleaved, int frames)>;
  static constexpr int kBlockFrames = 1024;

  // The default device; when none opens, SDL's silent "dummy" driver (said once on stderr).
  static std::unique_ptr<OutputDevice> Open(Fill fill);
  ~OutputDevice();
  // Frames handed over but not yet heard: one block on a real card, none on the silent drivers.
  int LatencyFrames() const { return m_latency; }
  OutputDevice(const OutputDevice&) = delete;
  OutputDevice& operator=(const OutputDevice&) = delete;

 private:
  explicit OutputDevice(Fill fill) : m_fill(std::move(fill)) {}
  bool TryOpen();
  static void Callback(void* self, Uint8* stream, int len);

  Fill m_fill;
  bool m_subsystem = false;
  SDL_AudioDeviceID m_device = 0;
  int m_latency = 0;
};
