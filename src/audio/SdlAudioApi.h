#pragma once
// SDL's audio calls, taken from the library when a device is first wanted rather than linked: a
// program that never plays (the command-line tool reading tags) then maps neither SDL nor the
// display and sound-server libraries SDL itself links.

#include <SDL.h>

struct SdlAudioApi {
  decltype(&SDL_SetHint) SetHint;
  decltype(&SDL_SetHintWithPriority) SetHintWithPriority;
  decltype(&SDL_ResetHint) ResetHint;
  decltype(&SDL_InitSubSystem) InitSubSystem;
  decltype(&SDL_QuitSubSystem) QuitSubSystem;
  decltype(&SDL_WasInit) WasInit;
  decltype(&SDL_GetError) GetError;
  decltype(&SDL_GetCurrentAudioDriver) GetCurrentAudioDriver;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
  decltype(&SDL_GetNumAudioDevices) GetNumAudioDevices;
  decltype(&SDL_GetAudioDeviceName) GetAudioDeviceName;

  // The calls, loaded on the first use and kept to the end of the process; nullptr when the
  // library or one of its calls is missing (said once on stderr).
  static const SdlAudioApi* Get();
};
