#include "audio/SdlAudioApi.h"

#include <dlfcn.h>

#include <cstdio>
#include <optional>

namespace {

template <typename F>
bool Take(void* lib, const char* name, F& slot) {
  slot = reinterpret_cast<F>(dlsym(lib, name));
  return slot != nullptr;
}

std::optional<SdlAudioApi> Load() {
  // Never closed: SDL's threads and its atexit work outlive any one device.
  void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    std::fprintf(stderr, "sonvale: the SDL2 library could not be loaded (%s)\n", dlerror());
    return std::nullopt;
  }
  SdlAudioApi api{};
  const bool all = Take(lib, "SDL_SetHint", api.SetHint) &&
                   Take(lib, "SDL_SetHintWithPriority", api.SetHintWithPriority) &&
                   Take(lib, "SDL_ResetHint", api.ResetHint) &&
                   Take(lib, "SDL_InitSubSystem", api.InitSubSystem) &&
                   Take(lib, "SDL_QuitSubSystem", api.QuitSubSystem) &&
                   Take(lib, "SDL_WasInit", api.WasInit) && Take(lib, "SDL_GetError", api.GetError) &&
                   Take(lib, "SDL_GetCurrentAudioDriver", api.GetCurrentAudioDriver) &&
                   Take(lib, "SDL_OpenAudioDevice", api.OpenAudioDevice) &&
                   Take(lib, "SDL_PauseAudioDevice", api.PauseAudioDevice) &&
                   Take(lib, "SDL_CloseAudioDevice", api.CloseAudioDevice) &&
                   Take(lib, "SDL_GetNumAudioDevices", api.GetNumAudioDevices) &&
                   Take(lib, "SDL_GetAudioDeviceName", api.GetAudioDeviceName);
  if (!all) {
    std::fprintf(stderr, "sonvale: the SDL2 library lacks the audio calls the player uses\n");
    return std::nullopt;
  }
  return api;
}

}  // namespace

const SdlAudioApi* SdlAudioApi::Get() {
  static const std::optional<SdlAudioApi> api = Load();
  return api ? &*api : nullptr;
}
