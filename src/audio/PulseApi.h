#pragma once
// PulseAudio's client calls, taken from the library when a device is first wanted rather than
// linked, as SDL's are: a program that never plays maps neither.

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

struct PulseApi {
  decltype(&pa_threaded_mainloop_new) MainloopNew;
  decltype(&pa_threaded_mainloop_free) MainloopFree;
  decltype(&pa_threaded_mainloop_start) MainloopStart;
  decltype(&pa_threaded_mainloop_stop) MainloopStop;
  decltype(&pa_threaded_mainloop_lock) MainloopLock;
  decltype(&pa_threaded_mainloop_unlock) MainloopUnlock;
  decltype(&pa_threaded_mainloop_wait) MainloopWait;
  decltype(&pa_threaded_mainloop_signal) MainloopSignal;
  decltype(&pa_threaded_mainloop_get_api) MainloopGetApi;
  decltype(&pa_context_new) ContextNew;
  decltype(&pa_context_connect) ContextConnect;
  decltype(&pa_context_disconnect) ContextDisconnect;
  decltype(&pa_context_unref) ContextUnref;
  decltype(&pa_context_get_state) ContextGetState;
  decltype(&pa_context_set_state_callback) ContextSetStateCallback;
  decltype(&pa_context_get_sink_info_list) ContextGetSinkInfoList;
  decltype(&pa_operation_unref) OperationUnref;
  decltype(&pa_operation_get_state) OperationGetState;
  decltype(&pa_stream_new) StreamNew;
  decltype(&pa_stream_unref) StreamUnref;
  decltype(&pa_stream_connect_playback) StreamConnectPlayback;
  decltype(&pa_stream_disconnect) StreamDisconnect;
  decltype(&pa_stream_get_state) StreamGetState;
  decltype(&pa_stream_set_state_callback) StreamSetStateCallback;
  decltype(&pa_stream_set_write_callback) StreamSetWriteCallback;
  decltype(&pa_stream_write) StreamWrite;
  decltype(&pa_stream_flush) StreamFlush;
  decltype(&pa_stream_cork) StreamCork;
  decltype(&pa_stream_drain) StreamDrain;
  decltype(&pa_stream_get_latency) StreamGetLatency;
  decltype(&pa_stream_update_timing_info) StreamUpdateTimingInfo;
  decltype(&pa_stream_get_timing_info) StreamGetTimingInfo;

  // The calls, loaded on the first use and kept to the end of the process; nullptr when the
  // library or one of its calls is missing.
  static const PulseApi* Get();
};
