#pragma once
// Playback straight into a PulseAudio (or PipeWire) server, 44 100 Hz 16-bit stereo. While the
// sound just plays on, the server holds half a second of it and asks for a fifth of a second at a
// time, so the output thread wakes a few times a second; whatever changes what is heard (a pause,
// a seek, another song, the volume) drops what the server holds and writes anew at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct PulseApi;
struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_operation;
struct pa_time_event;

class PulseOutput {
 public:
  // Writes `frames` interleaved frames, told how many frames the server holds before them; false
  // when nothing plays (the frames are then silence).
  using Fill = std::function<bool(std::int16_t* interleaved, int frames, int queuedFrames)>;
  // Sets every playing sound back to what is being heard, once the server's queue is void.
  using Rewind = std::function<void()>;

  static constexpr int kRate = 44100;
  // What the server holds while playing on, and asks for at a time. The server gives the sink
  // what is left over from two requests (100 ms) for its own buffer: a sink asked for no delay
  // at all would wake the server every few milliseconds. Both together stay within what a
  // stream keeps of its recent sound for the spectrum.
  static constexpr int kQueueFrames = kRate / 2;
  static constexpr int kRequestFrames = kRate / 5;
  static constexpr int kRefreshDelayMs = 30;       // a burst of volume or effect changes, heard as one
  static constexpr int kRestAfterMs = 1000;        // silence before the stream is corked
  static constexpr int kLeadFrames = kRate / 100;  // silence before sound that starts from silence

  // A stream on the sink whose description is `sinkDescription` (the default sink when it is
  // empty or gone); null when no server answers or it refuses the stream.
  static std::unique_ptr<PulseOutput> Open(Fill fill, Rewind rewind, const std::string& sinkDescription);
  // The descriptions of the server's sinks; none when no server answers.
  static std::optional<std::vector<std::string>> SinkDescriptions();
  ~PulseOutput();
  PulseOutput(const PulseOutput&) = delete;
  PulseOutput& operator=(const PulseOutput&) = delete;

  // What the server holds is dropped, the sound set back to what is heard and written anew now.
  void Restart();
  // The same a moment later, once for any number of calls meanwhile.
  void RefreshSoon();

 private:
  struct Sink {
    std::string name, description;
  };
  PulseOutput(const PulseApi& pa, Fill fill, Rewind rewind);
  bool ConnectContext();  // leaves the loop locked on success
  bool ConnectStream(const std::string& sinkName);
  std::vector<Sink> Sinks();
  void WaitFor(pa_operation* op);
  // Frames written but not yet heard, the sink's own delay included.
  int QueuedFrames() const;
  bool Write(std::size_t bytes);
  void Cork(bool cork);
  void RestartLocked();
  void RestSoon();
  static void OnContextState(pa_context* c, void* self);
  static void OnStreamState(pa_stream* s, void* self);
  static void OnWritable(pa_stream* s, std::size_t bytes, void* self);
  static void OnDrained(pa_stream* s, int success, void* self);

  const PulseApi& m_pa;
  Fill m_fill;
  Rewind m_rewind;
  pa_threaded_mainloop* m_loop = nullptr;
  pa_context* m_context = nullptr;
  pa_stream* m_stream = nullptr;
  pa_time_event* m_refresh = nullptr;  // a pending RefreshSoon
  pa_time_event* m_rest = nullptr;     // the cork due after a while of silence
  std::vector<std::int16_t> m_block;
  bool m_corked = false;
  bool m_idle = true;  // the last fill had nothing to play
  int m_drains = 0;    // drains asked for and not yet answered
  // While the server's answer to a flush is on its way, the queue is counted from the flush.
  std::int64_t m_framesSinceFlush = 0;
  std::int64_t m_flushedAtUs = 0;
};
