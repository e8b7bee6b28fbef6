#include "audio/PulseApi.h"

#include <dlfcn.h>

#include <optional>

#include "audio/LibrarySymbol.h"

namespace {

std::optional<PulseApi> Load() {
  // Never closed: the library's own threads and atexit work may outlive any one device. A system
  // without it plays through SDL, so its absence is not worth a word.
  void* lib = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return std::nullopt;
  PulseApi api{};
  const bool all = TakeSymbol(lib, "pa_threaded_mainloop_new", api.MainloopNew) &&
                   TakeSymbol(lib, "pa_threaded_mainloop_free", api.MainloopFree) &&
                   TakeSymbol(lib, "pa_threaded_mainloop_start", api.MainloopStart) &&
                   TakeSymbol(lib, "pa_threaded_mainloop_stop", api.MainloopStop) &&
                   TakeSymbol(lib, "pa_threaded_mainloop_lock", api.MainloopLock) &&
                   TakeSymbol(lib, "pa_threaded_mainloop_unlock", api.MainloopUnlock) &&
                   TakeSymbol(lib, "pa_threaded_mainloop_wait", api.MainloopWait) &&
                   TakeSymbol(lib, "pa_threaded_mainloop_signal", api.MainloopSignal) &&
                   TakeSymbol(lib, "pa_threaded_mainloop_get_api", api.MainloopGetApi) &&
                   TakeSymbol(lib, "pa_context_new", api.ContextNew) &&
                   TakeSymbol(lib, "pa_context_connect", api.ContextConnect) &&
                   TakeSymbol(lib, "pa_context_disconnect", api.ContextDisconnect) &&
                   TakeSymbol(lib, "pa_context_unref", api.ContextUnref) &&
                   TakeSymbol(lib, "pa_context_get_state", api.ContextGetState) &&
                   TakeSymbol(lib, "pa_context_set_state_callback", api.ContextSetStateCallback) &&
                   TakeSymbol(lib, "pa_context_get_sink_info_list", api.ContextGetSinkInfoList) &&
                   TakeSymbol(lib, "pa_operation_unref", api.OperationUnref) &&
                   TakeSymbol(lib, "pa_operation_get_state", api.OperationGetState) &&
                   TakeSymbol(lib, "pa_stream_new", api.StreamNew) &&
                   TakeSymbol(lib, "pa_stream_unref", api.StreamUnref) &&
                   TakeSymbol(lib, "pa_stream_connect_playback", api.StreamConnectPlayback) &&
                   TakeSymbol(lib, "pa_stream_disconnect", api.StreamDisconnect) &&
                   TakeSymbol(lib, "pa_stream_get_state", api.StreamGetState) &&
                   TakeSymbol(lib, "pa_stream_set_state_callback", api.StreamSetStateCallback) &&
                   TakeSymbol(lib, "pa_stream_set_write_callback", api.StreamSetWriteCallback) &&
                   TakeSymbol(lib, "pa_stream_write", api.StreamWrite) &&
                   TakeSymbol(lib, "pa_stream_flush", api.StreamFlush) &&
                   TakeSymbol(lib, "pa_stream_cork", api.StreamCork) &&
                   TakeSymbol(lib, "pa_stream_drain", api.StreamDrain) &&
                   TakeSymbol(lib, "pa_stream_get_latency", api.StreamGetLatency) &&
                   TakeSymbol(lib, "pa_stream_update_timing_info", api.StreamUpdateTimingInfo) &&
                   TakeSymbol(lib, "pa_stream_get_timing_info", api.StreamGetTimingInfo);
  if (!all) return std::nullopt;
  return api;
}

}  // namespace

const PulseApi* PulseApi::Get() {
  static const std::optional<PulseApi> api = Load();
  return api ? &*api : nullptr;
}
