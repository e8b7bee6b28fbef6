#include "audio/LoudnessMeter.h"

#include <ebur128.h>

#include <cmath>
#include <limits>

#include "audio/AudioLibrary.h"

namespace {
// Decoders cost most per call, the meter per sample: large blocks.
constexpr int kBlockFrames = 16384;
// Beyond a 7.1 layout the meter has no placement for a channel; such a file is measured on its
// first eight.
constexpr int kMaxMeteredChannels = 8;
}  // namespace

struct LoudnessMeter::State {
  explicit State(ebur128_state* s) : st(s) {}
  ~State() { ebur128_destroy(&st); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ebur128_state* st;
};

LoudnessMeter::LoudnessMeter() = default;
LoudnessMeter::~LoudnessMeter() = default;
LoudnessMeter::LoudnessMeter(LoudnessMeter&&) noexcept = default;
LoudnessMeter& LoudnessMeter::operator=(LoudnessMeter&&) noexcept = default;

double LoudnessMeter::GainOf(double lufs) { return std::isfinite(lufs) ? kReferenceLufs - lufs : 0.0; }

double LoudnessMeter::Result::Gain() const { return GainOf(lufs); }

double LoudnessMeter::Result::TruePeakDb() const {
  return truePeak > 0 ? 20.0 * std::log10(truePeak) : -std::numeric_limits<double>::infinity();
}

std::optional<LoudnessMeter::Result> LoudnessMeter::Measure(const QString& path,
                                                            const std::atomic<bool>* cancel) {
  m_state.reset();
  m_truePeak = 0;
  DecoderPtr decoder = AudioLibrary::OpenSource(path);
  if (!decoder) return std::nullopt;
  const int channels = decoder->Channels();
  const int rate = decoder->SampleRate();
  if (channels <= 0 || rate <= 0) return std::nullopt;
  const int metered = std::min(channels, kMaxMeteredChannels);
  ebur128_state* made = ebur128_init(unsigned(metered), static_cast<unsigned long>(rate),
                                     EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
  if (!made) return std::nullopt;
  auto state = std::make_unique<State>(made);

  std::vector<float> in(std::size_t(kBlockFrames) * std::size_t(channels));
  std::vector<float> packed;
  if (metered != channels) packed.resize(std::size_t(kBlockFrames) * std::size_t(metered));
  std::int64_t frames = 0;
  for (int got; (got = decoder->Read(in.data(), kBlockFrames)) > 0;) {
    if (cancel && cancel->load(std::memory_order_relaxed)) return std::nullopt;
    const float* samples = in.data();
    if (metered != channels) {
      for (int i = 0; i < got; ++i)
        for (int c = 0; c < metered; ++c)
          packed[std::size_t(i) * metered + c] = in[std::size_t(i) * channels + c];
      samples = packed.data();
    }
    if (ebur128_add_frames_float(state->st, samples, std::size_t(got)) != EBUR128_SUCCESS)
      return std::nullopt;
    frames += got;
  }
  if (frames == 0) return std::nullopt;

  Result r;
  if (ebur128_loudness_global(state->st, &r.lufs) != EBUR128_SUCCESS) return std::nullopt;
  for (int c = 0; c < metered; ++c) {
    double peak = 0;
    if (ebur128_true_peak(state->st, unsigned(c), &peak) == EBUR128_SUCCESS)
      r.truePeak = std::max(r.truePeak, peak);
  }
  m_state = std::move(state);
  m_truePeak = r.truePeak;
  return r;
}

std::optional<LoudnessMeter::Result> LoudnessMeter::Joined(const std::vector<const LoudnessMeter*>& meters) {
  std::vector<ebur128_state*> states;
  Result r;
  for (const LoudnessMeter* m : meters) {
    if (!m || !m->m_state) continue;
    states.push_back(m->m_state->st);
    r.truePeak = std::max(r.truePeak, m->m_truePeak);
  }
  if (states.empty()) return std::nullopt;
  if (ebur128_loudness_global_multiple(states.data(), states.size(), &r.lufs) != EBUR128_SUCCESS)
    return std::nullopt;
  return r;
}
