#include "audio/PulseApi.h"

#include <dlfcn.h>

#include <optional>

namespace {

template <typename F>
bool Take(void* lib, const char* name, F& slot) {
  slot = reinterpret_cast<F>(dlsym(lib, name));
  return slot != nullptr;
}

std::optional<PulseApi> Load() {
  // Never closed: the library's own threads and atexit work may outlive any one device. A system
  // without it plays through SDL, so its absence is not worth a word.
  void* lib = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return std::nullopt;
  PulseApi api{};
  const bool all =
      Take(lib, "pa_threaded_mainloop_new", api.MainloopNew) &&
      Take(lib, "pa_threaded_mainloop_free", api.MainloopFree) &&
      Take(lib, "pa_threaded_mainloop_start", api.MainloopStart) &&
      Take(lib, "pa_threaded_mainloop_stop", api.MainloopStop) &&
      Take(lib, "pa_threaded_mainloop_lock", api.MainloopLock) &&
      Take(lib, "pa_threaded_mainloop_unlock", api.MainloopUnlock) &&
      Take(lib, "pa_threaded_mainloop_wait", api.MainloopWait) &&
      Take(lib, "pa_threaded_mainloop_signal", api.MainloopSignal) &&
      Take(lib, "pa_threaded_mainloop_get_api", api.MainloopGetApi) &&
      Take(lib, "pa_context_new", api.ContextNew) && Take(lib, "pa_context_connect", api.ContextConnect) &&
      Take(lib, "pa_context_disconnect", api.ContextDisconnect) &&
      Take(lib, "pa_context_unref", api.ContextUnref) &&
      Take(lib, "pa_context_get_state", api.ContextGetState) &&
      Take(lib, "pa_context_set_state_callback", api.ContextSetStateCallback) &&
      Take(lib, "pa_context_get_sink_info_list", api.ContextGetSinkInfoList) &&
      Take(lib, "pa_operation_unref", api.OperationUnref) &&
      Take(lib, "pa_operation_get_state", api.OperationGetState) &&
      Take(lib, "pa_stream_new", api.StreamNew) && Take(lib, "pa_stream_unref", api.StreamUnref) &&
      Take(lib, "pa_stream_connect_playback", api.StreamConnectPlayback) &&
      Take(lib, "pa_stream_disconnect", api.StreamDisconnect) &&
      Take(lib, "pa_stream_get_state", api.StreamGetState) &&
      Take(lib, "pa_stream_set_state_callback", api.StreamSetStateCallback) &&
      Take(lib, "pa_stream_set_write_callback", api.StreamSetWriteCallback) &&
      Take(lib, "pa_stream_write", api.StreamWrite) && Take(lib, "pa_stream_flush", api.StreamFlush) &&
      Take(lib, "pa_stream_cork", api.StreamCork) && Take(lib, "pa_stream_drain", api.StreamDrain) &&
      Take(lib, "pa_stream_get_latency", api.StreamGetLatency) &&
      Take(lib, "pa_stream_update_timing_info", api.StreamUpdateTimingInfo) &&
      Take(lib, "pa_stream_get_timing_info", api.StreamGetTimingInfo);
  if (!all) return std::nullopt;
  return api;
}

}  // namespace

const PulseApi* PulseApi::Get() {
  static const std::optional<PulseApi> api = Load();
  return api ? &*api : nullptr;
}
