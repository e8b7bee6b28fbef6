#include "audio/SdlAudioApi.h"

#include <dlfcn.h>

#include <cstdio>
#include <optional>

#include "audio/LibrarySymbol.h"

namespace {

std::optional<SdlAudioApi> Load() {
  // Never closed: SDL's threads and its atexit work outlive any one device.
  void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    std::fprintf(stderr, "sonvale: the SDL2 library could not be loaded (%s)\n", dlerror());
    return std::nullopt;
  }
  SdlAudioApi api{};
  const bool all = TakeSymbol(lib, "SDL_SetHint", api.SetHint) &&
                   TakeSymbol(lib, "SDL_SetHintWithPriority", api.SetHintWithPriority) &&
                   TakeSymbol(lib, "SDL_ResetHint", api.ResetHint) &&
                   TakeSymbol(lib, "SDL_InitSubSystem", api.InitSubSystem) &&
                   TakeSymbol(lib, "SDL_QuitSubSystem", api.QuitSubSystem) &&
                   TakeSymbol(lib, "SDL_WasInit", api.WasInit) &&
                   TakeSymbol(lib, "SDL_GetError", api.GetError) &&
                   TakeSymbol(lib, "SDL_GetCurrentAudioDriver", api.GetCurrentAudioDriver) &&
                   TakeSymbol(lib, "SDL_OpenAudioDevice", api.OpenAudioDevice) &&
                   TakeSymbol(lib, "SDL_PauseAudioDevice", api.PauseAudioDevice) &&
                   TakeSymbol(lib, "SDL_CloseAudioDevice", api.CloseAudioDevice) &&
                   TakeSymbol(lib, "SDL_GetNumAudioDevices", api.GetNumAudioDevices) &&
                   TakeSymbol(lib, "SDL_GetAudioDeviceName", api.GetAudioDeviceName);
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
