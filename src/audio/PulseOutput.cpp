#include "audio/PulseOutput.h"

#include <sys/time.h>

#include <algorithm>
#include <chrono>

#include "audio/PulseApi.h"

namespace {

constexpr int kFrameBytes = 2 * int(sizeof(std::int16_t));

std::int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

PulseOutput::PulseOutput(const PulseApi& pa, Fill fill, Rewind rewind)
    : m_pa(pa), m_fill(std::move(fill)), m_rewind(std::move(rewind)) {}

std::unique_ptr<PulseOutput> PulseOutput::Open(Fill fill, Rewind rewind, const std::string& sinkDescription) {
  const PulseApi* pa = PulseApi::Get();
  if (!pa) return nullptr;
  auto out = std::unique_ptr<PulseOutput>(new PulseOutput(*pa, std::move(fill), std::move(rewind)));
  if (!out->ConnectContext()) return nullptr;
  std::string sink;
  if (!sinkDescription.empty())
    for (const Sink& s : out->Sinks())
      if (s.description == sinkDescription) sink = s.name;
  const bool ok = out->ConnectStream(sink);
  pa->MainloopUnlock(out->m_loop);
  if (!ok) return nullptr;
  return out;
}

std::optional<std::vector<std::string>> PulseOutput::SinkDescriptions() {
  const PulseApi* pa = PulseApi::Get();
  if (!pa) return std::nullopt;
  PulseOutput probe(*pa, {}, {});
  if (!probe.ConnectContext()) return std::nullopt;
  std::vector<std::string> names;
  for (const Sink& s : probe.Sinks()) names.push_back(s.description);
  pa->MainloopUnlock(probe.m_loop);
  return names;
}

PulseOutput::~PulseOutput() {
  if (!m_loop) return;
  m_pa.MainloopLock(m_loop);
  if (m_refresh) m_pa.MainloopGetApi(m_loop)->time_free(m_refresh);
  if (m_rest) m_pa.MainloopGetApi(m_loop)->time_free(m_rest);
  if (m_stream) {
    m_pa.StreamSetStateCallback(m_stream, nullptr, nullptr);
    m_pa.StreamSetWriteCallback(m_stream, nullptr, nullptr);
    m_pa.StreamDisconnect(m_stream);
    m_pa.StreamUnref(m_stream);
  }
  if (m_context) {
    m_pa.ContextSetStateCallback(m_context, nullptr, nullptr);
    m_pa.ContextDisconnect(m_context);
    m_pa.ContextUnref(m_context);
  }
  m_pa.MainloopUnlock(m_loop);
  m_pa.MainloopStop(m_loop);
  m_pa.MainloopFree(m_loop);
}

bool PulseOutput::ConnectContext() {
  m_loop = m_pa.MainloopNew();
  if (!m_loop) return false;
  m_context = m_pa.ContextNew(m_pa.MainloopGetApi(m_loop), "Sonvale");
  if (!m_context) return false;
  m_pa.ContextSetStateCallback(m_context, &PulseOutput::OnContextState, this);
  // No server is started for the player: without one, SDL's drivers are asked instead.
  if (m_pa.ContextConnect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
  if (m_pa.MainloopStart(m_loop) < 0) return false;
  m_pa.MainloopLock(m_loop);
  for (;;) {
    const pa_context_state_t state = m_pa.ContextGetState(m_context);
    if (state == PA_CONTEXT_READY) return true;
    if (!PA_CONTEXT_IS_GOOD(state)) break;
    m_pa.MainloopWait(m_loop);
  }
  m_pa.MainloopUnlock(m_loop);
  return false;
}

bool PulseOutput::ConnectStream(const std::string& sinkName) {
  const pa_sample_spec spec{PA_SAMPLE_S16NE, kRate, 2};
  m_stream = m_pa.StreamNew(m_context, "Playback", &spec, nullptr);
  if (!m_stream) return false;
  // The server rounds the queue up a little: its first request fits in one block all the same.
  m_block.resize(std::size_t(kQueueFrames + kRate / 10) * 2);
  m_flushedAtUs = NowUs();
  m_pa.StreamSetStateCallback(m_stream, &PulseOutput::OnStreamState, this);
  m_pa.StreamSetWriteCallback(m_stream, &PulseOutput::OnWritable, this);
  pa_buffer_attr attr{};
  attr.maxlength = std::uint32_t(-1);
  attr.tlength = std::uint32_t(kQueueFrames * kFrameBytes);
  // One frame starts the sound: after a flush it plays as soon as the first write arrives.
  attr.prebuf = std::uint32_t(kFrameBytes);
  attr.minreq = std::uint32_t(kRequestFrames * kFrameBytes);
  attr.fragsize = std::uint32_t(-1);
  const auto flags = pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
  if (m_pa.StreamConnectPlayback(m_stream, sinkName.empty() ? nullptr : sinkName.c_str(), &attr, flags,
                                 nullptr, nullptr) < 0)
    return false;
  for (;;) {
    const pa_stream_state_t state = m_pa.StreamGetState(m_stream);
    if (state == PA_STREAM_READY) {
      // The sink's own delay, for the first block's heard position: until the server has
      // answered it is not known, and a sink that was idle may hold a long stretch of silence.
      auto told = [](pa_stream*, int, void* self) {
        auto* out = static_cast<PulseOutput*>(self);
        out->m_pa.MainloopSignal(out->m_loop, 0);
      };
      WaitFor(m_pa.StreamUpdateTimingInfo(m_stream, told, this));
      RestSoon();
      return true;
    }
    if (!PA_STREAM_IS_GOOD(state)) return false;
    m_pa.MainloopWait(m_loop);
  }
}

std::vector<PulseOutput::Sink> PulseOutput::Sinks() {
  struct Collect {
    PulseOutput* out;
    std::vector<Sink> sinks;
  } collect{this, {}};
  auto each = [](pa_context*, const pa_sink_info* info, int eol, void* data) {
    auto* c = static_cast<Collect*>(data);
    if (eol != 0) {
      c->out->m_pa.MainloopSignal(c->out->m_loop, 0);
      return;
    }
    if (info) c->sinks.push_back({info->name ? info->name : "", info->description ? info->description : ""});
  };
  WaitFor(m_pa.ContextGetSinkInfoList(m_context, each, &collect));
  return collect.sinks;
}

// Under the loop's lock; the operation's own callback signals the loop when it is answered.
void PulseOutput::WaitFor(pa_operation* op) {
  if (!op) return;
  while (m_pa.OperationGetState(op) == PA_OPERATION_RUNNING) m_pa.MainloopWait(m_loop);
  m_pa.OperationUnref(op);
}

void PulseOutput::OnContextState(pa_context*, void* self) {
  auto* out = static_cast<PulseOutput*>(self);
  out->m_pa.MainloopSignal(out->m_loop, 0);
}

void PulseOutput::OnStreamState(pa_stream*, void* self) {
  auto* out = static_cast<PulseOutput*>(self);
  out->m_pa.MainloopSignal(out->m_loop, 0);
}

int PulseOutput::QueuedFrames() const {
  pa_usec_t usec = 0;
  int negative = 0;
  if (m_pa.StreamGetLatency(m_stream, &usec, &negative) == 0)
    return negative ? 0 : int(std::min<pa_usec_t>(usec * kRate / 1000000, 10 * kRate));
  // Just after a flush the server's indexes are not known yet: the sink's own delay, and what
  // was written since the flush less what has played of it.
  const pa_timing_info* t = m_pa.StreamGetTimingInfo(m_stream);
  const std::int64_t sink = t ? std::int64_t(t->sink_usec) * kRate / 1000000 : 0;
  const std::int64_t played = m_corked ? 0 : (NowUs() - m_flushedAtUs) * kRate / 1000000;
  return int(sink + std::max<std::int64_t>(0, m_framesSinceFlush - played));
}

bool PulseOutput::Write(std::size_t bytes) {
  // Sound that starts from silence is led in by a little more of it: the server loses the first
  // few milliseconds that reach a stream run dry (more on a busy machine), and they are silence.
  const int lead = m_idle ? kLeadFrames : 0;
  const int frames = int(std::min(bytes / kFrameBytes, m_block.size() / 2 - std::size_t(lead)));
  if (frames <= 0) return !m_idle;
  if (!m_fill(m_block.data() + std::size_t(lead) * 2, frames, QueuedFrames() + lead)) return false;
  std::fill_n(m_block.begin(), std::size_t(lead) * 2, std::int16_t(0));
  m_idle = false;
  if (m_rest) {
    m_pa.MainloopGetApi(m_loop)->time_free(m_rest);
    m_rest = nullptr;
  }
  m_pa.StreamWrite(m_stream, m_block.data(), std::size_t(lead + frames) * kFrameBytes, nullptr, 0,
                   PA_SEEK_RELATIVE);
  m_framesSinceFlush += lead + frames;
  if (m_corked) Cork(false);
  return true;
}

void PulseOutput::OnWritable(pa_stream*, std::size_t bytes, void* self) {
  auto* out = static_cast<PulseOutput*>(self);
  while (bytes >= std::size_t(kFrameBytes)) {
    const std::size_t chunk = std::min(bytes, out->m_block.size() * sizeof(std::int16_t));
    if (!out->Write(chunk)) {
      // Nothing plays: what the server holds plays out, and then the stream rests.
      if (!out->m_idle) {
        out->m_idle = true;
        ++out->m_drains;
        if (pa_operation* op = out->m_pa.StreamDrain(out->m_stream, &PulseOutput::OnDrained, out))
          out->m_pa.OperationUnref(op);
        else
          --out->m_drains;
      }
      return;
    }
    bytes -= chunk;
  }
}

void PulseOutput::OnDrained(pa_stream*, int, void* self) {
  auto* out = static_cast<PulseOutput*>(self);
  // Only the latest drain counts; sound written since an earlier one has not played out.
  if (--out->m_drains == 0 && out->m_idle) out->RestSoon();
}

// The stream is corked only after a while of silence: a song change or a short pause leaves it
// running dry for a moment, which costs nothing, rather than corking and uncorking it each time.
void PulseOutput::RestSoon() {
  pa_mainloop_api* api = m_pa.MainloopGetApi(m_loop);
  if (m_rest) api->time_free(m_rest);
  timeval when{};
  gettimeofday(&when, nullptr);
  when.tv_sec += kRestAfterMs / 1000;
  when.tv_usec += (kRestAfterMs % 1000) * 1000;
  when.tv_sec += when.tv_usec / 1000000;
  when.tv_usec %= 1000000;
  auto due = [](pa_mainloop_api* a, pa_time_event* e, const timeval*, void* self) {
    auto* out = static_cast<PulseOutput*>(self);
    a->time_free(e);
    out->m_rest = nullptr;
    if (out->m_idle && !out->m_corked) out->Cork(true);
  };
  m_rest = api->time_new(api, &when, due, this);
}

void PulseOutput::Cork(bool cork) {
  if (pa_operation* op = m_pa.StreamCork(m_stream, cork ? 1 : 0, nullptr, nullptr)) m_pa.OperationUnref(op);
  m_corked = cork;
  if (!cork) m_flushedAtUs = NowUs();
}

void PulseOutput::RestartLocked() {
  if (m_refresh) {
    m_pa.MainloopGetApi(m_loop)->time_free(m_refresh);
    m_refresh = nullptr;
  }
  // A corked stream holds nothing that is still wanted: it was flushed, or played out, before.
  if (!m_corked)
    if (pa_operation* op = m_pa.StreamFlush(m_stream, nullptr, nullptr)) m_pa.OperationUnref(op);
  m_framesSinceFlush = 0;
  m_flushedAtUs = NowUs();
  if (m_rewind) m_rewind();
  if (!Write(std::size_t(kQueueFrames) * kFrameBytes)) {
    // The queue is void already: nothing to play out.
    m_idle = true;
    if (!m_corked) RestSoon();
  }
}

void PulseOutput::Restart() {
  m_pa.MainloopLock(m_loop);
  RestartLocked();
  m_pa.MainloopUnlock(m_loop);
}

void PulseOutput::RefreshSoon() {
  m_pa.MainloopLock(m_loop);
  if (!m_refresh) {
    timeval when{};
    gettimeofday(&when, nullptr);
    when.tv_usec += kRefreshDelayMs * 1000;
    when.tv_sec += when.tv_usec / 1000000;
    when.tv_usec %= 1000000;
    auto due = [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
      auto* out = static_cast<PulseOutput*>(self);
      out->m_pa.MainloopGetApi(out->m_loop)->time_free(out->m_refresh);
      out->m_refresh = nullptr;
      out->RestartLocked();
    };
    m_refresh = m_pa.MainloopGetApi(m_loop)->time_new(m_pa.MainloopGetApi(m_loop), &when, due, this);
  }
  m_pa.MainloopUnlock(m_loop);
}
