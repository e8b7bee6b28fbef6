#include "audio/OutputDevice.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "audio/PulseOutput.h"
#include "audio/SdlAudioApi.h"

namespace {

// The sound system's own libraries (ALSA above all) print several lines of their own when no
// card is there; the player says it once, in its own words. Only around the opening attempt.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    m_saved = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (m_saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (m_saved < 0) return;
    std::fflush(stderr);
    dup2(m_saved, STDERR_FILENO);
    close(m_saved);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int m_saved = -1;
};

// A driver named in SDL_AUDIODRIVER (the silent ones of the tests above all) is SDL's to give;
// PulseAudio's is this program's own.
bool PulseAllowed() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return !driver || !*driver || std::string_view(driver).starts_with("pulse");
}

}  // namespace

OutputDevice::OutputDevice(Fill fill) : m_fill(std::move(fill)) {}

bool OutputDevice::TryOpen(const SdlAudioApi& sdl, const std::string& name) {
  // SDL would otherwise take SIGINT and SIGTERM for a quit event nobody reads, and the player
  // could no longer be ended by them.
  sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (sdl.InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  m_subsystem = true;
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kBlockFrames;
  want.callback = &OutputDevice::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  m_device = sdl.OpenAudioDevice(name.empty() ? nullptr : name.c_str(), 0, &want, &have, 0);
  if (m_device == 0) {
    sdl.QuitSubSystem(SDL_INIT_AUDIO);
    m_subsystem = false;
    return false;
  }
  const std::string driver = sdl.GetCurrentAudioDriver() ? sdl.GetCurrentAudioDriver() : "";
  m_latency = driver == "dummy" || driver == "disk" ? 0 : have.samples;
  sdl.PauseAudioDevice(m_device, 0);
  return true;
}

std::unique_ptr<OutputDevice> OutputDevice::Open(Fill fill, const std::string& name, Rewind rewind) {
  auto dev = std::unique_ptr<OutputDevice>(new OutputDevice(std::move(fill)));
  if (PulseAllowed()) {
    dev->m_pulse = PulseOutput::Open(dev->m_fill, std::move(rewind), name);
    if (dev->m_pulse) return dev;
  }
  const SdlAudioApi* api = SdlAudioApi::Get();
  if (!api) return nullptr;
  const SdlAudioApi& sdl = *api;
  bool opened;
  {
    QuietStderr quiet;
    // A chosen device that is gone is passed over in silence for the default.
    opened = (!name.empty() && dev->TryOpen(sdl, name)) || dev->TryOpen(sdl, {});
  }
  if (opened) return dev;
  const std::string reason = sdl.GetError();
  sdl.SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  const bool ok = dev->TryOpen(sdl, {});
  sdl.ResetHint(SDL_HINT_AUDIODRIVER);
  if (!ok) return nullptr;
  static std::atomic<bool> told{false};
  if (!told.exchange(true))
    std::fprintf(stderr, "sonvale: no audio device could be opened (%s); playing silently\n", reason.c_str());
  return dev;
}

std::vector<std::string> OutputDevice::Names() {
  if (PulseAllowed())
    if (auto sinks = PulseOutput::SinkDescriptions()) return *sinks;
  std::vector<std::string> names;
  const SdlAudioApi* api = SdlAudioApi::Get();
  if (!api) return names;
  const SdlAudioApi& sdl = *api;
  // Quitting the subsystem again while a device plays would stop that device: it is started
  // here only when nothing else holds it.
  const bool own = sdl.WasInit(SDL_INIT_AUDIO) == 0;
  if (own) {
    sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    QuietStderr quiet;
    if (sdl.InitSubSystem(SDL_INIT_AUDIO) != 0) return names;
  }
  const int n = sdl.GetNumAudioDevices(0);
  for (int i = 0; i < n; ++i)
    if (const char* name = sdl.GetAudioDeviceName(i, 0)) names.emplace_back(name);
  if (own) sdl.QuitSubSystem(SDL_INIT_AUDIO);
  return names;
}

OutputDevice::~OutputDevice() {
  if (m_pulse) return;
  // An SDL device exists only once the calls were loaded.
  const SdlAudioApi& sdl = *SdlAudioApi::Get();
  if (m_device) sdl.CloseAudioDevice(m_device);
  if (m_subsystem) sdl.QuitSubSystem(SDL_INIT_AUDIO);
}

void OutputDevice::Restart() {
  if (m_pulse) m_pulse->Restart();
}

void OutputDevice::RefreshSoon() {
  if (m_pulse) m_pulse->RefreshSoon();
}

void OutputDevice::Callback(void* self, std::uint8_t* stream, int len) {
  auto* dev = static_cast<OutputDevice*>(self);
  dev->m_fill(reinterpret_cast<std::int16_t*>(stream), len / int(2 * sizeof(std::int16_t)), dev->m_latency);
}
