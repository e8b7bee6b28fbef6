#include "audio/Stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace {
// Decoders are asked for large blocks: every call into one costs more than its samples.
constexpr int kChunk = 8192;
constexpr int kMaxChannels = 64;
// Source frames decoded before a seek target, so that the resampler's filter is filled with
// real sound when the first wanted sample comes out.
constexpr std::int64_t kPreroll = 4096;
// How far a decoder may fall short of its announced length and still be padded with silence
// (resampler rounding); a longer shortfall ends the stream where the sound ends.
constexpr std::int64_t kMaxPad = 4096;

// Below the knee (-1 dBFS) the sound passes untouched; above it the curve bends towards the
// ceiling (-0.2 dBFS) without reaching it, so no sample meets full scale however loud it was.
// Sample by sample and without memory: a limited song stays exact wherever it is quiet, and a
// seek or a joint changes nothing.
constexpr float kLimiterKnee = 0.891f, kLimiterCeiling = 0.977f;

void SoftLimit(float* s, std::size_t n) {
  constexpr float room = kLimiterCeiling - kLimiterKnee;
  for (std::size_t i = 0; i < n; ++i) {
    const float a = std::fabs(s[i]);
    if (a <= kLimiterKnee) continue;
    s[i] = std::copysign(kLimiterKnee + room * std::tanh((a - kLimiterKnee) / room), s[i]);
  }
}
}  // namespace

Stream::Stream(DecoderPtr decoder, QString path) : m_decoder(std::move(decoder)), m_path(std::move(path)) {
  const int rate = m_decoder->SampleRate();
  const int channels = m_decoder->Channels();
  // Beyond these no real file goes; the fold to stereo is made for at most kMaxChannels.
  if (rate < 1000 || rate > 1536000 || channels <= 0 || channels > kMaxChannels) return;
  std::int64_t srcLength = m_decoder->LengthFrames();
  if (srcLength < 0) {
    // Unknown length: count it once, so that positions and the seek bar work.
    std::vector<float> buf(std::size_t(kChunk) * channels);
    srcLength = 0;
    for (int got; (got = m_decoder->Read(buf.data(), kChunk)) > 0;) srcLength += got;
    if (!m_decoder->Seek(0)) return;
  }
  if (rate == kOutRate) {
    m_length = srcLength;
  } else {
    m_resampler = std::make_unique<SoxrResampler>(rate, kOutRate);
    if (!m_resampler->Valid()) return;
    const std::int64_t g = std::gcd<std::int64_t>(rate, kOutRate);
    m_inStep = rate / g;
    m_outStep = kOutRate / g;
    m_length = (srcLength * kOutRate + rate / 2) / rate;
  }
  if (m_length <= 0) return;  // nothing to hear: not a decodable file
  m_sectionEnd = m_length;
  m_valid = true;
}

// Most streams are opened only to be measured: their buffers wait for the first sound.
void Stream::AllocateBuffers() {
  if (m_resampler) {
    m_in.resize(std::size_t(kChunk) * 2);
    m_scratch.resize(std::size_t(kChunk) * 2);
  }
  m_mix.resize(std::size_t(kChunk) * m_decoder->Channels());
  m_ring.assign(kRing, 0.0f);
}

int Stream::ReadStereo(float* out, int frames) {
  frames = std::min(frames, kChunk);
  const int channels = m_decoder->Channels();
  if (channels == 2) return m_decoder->Read(out, frames);
  const int got = m_decoder->Read(m_mix.data(), frames);
  const float* in = m_mix.data();
  if (channels == 1) {
    for (int i = 0; i < got; ++i) out[2 * i] = out[2 * i + 1] = in[i];
    return got;
  }
  // More than two channels, in WAVE order (L R C LFE BL BR SL SR ...): centre to both sides at
  // -3 dB, LFE left out, the rest to their side; each side normalised so full scale stays full.
  float wl[kMaxChannels], wr[kMaxChannels];
  float sumL = 0, sumR = 0;
  for (int c = 0; c < channels; ++c) {
    wl[c] = wr[c] = 0;
    if (channels >= 3 && c == 2)
      wl[c] = wr[c] = 0.7071f;
    else if (channels >= 6 && c == 3)
      continue;
    else if (c % 2 == 0)
      wl[c] = 1;
    else
      wr[c] = 1;
    sumL += wl[c];
    sumR += wr[c];
  }
  for (int c = 0; c < channels; ++c) {
    wl[c] /= sumL;
    wr[c] /= sumR;
  }
  for (int i = 0; i < got; ++i) {
    float l = 0, r = 0;
    for (int c = 0; c < channels; ++c) {
      l += in[std::size_t(i) * channels + c] * wl[c];
      r += in[std::size_t(i) * channels + c] * wr[c];
    }
    out[2 * i] = l;
    out[2 * i + 1] = r;
  }
  return got;
}

int Stream::ProduceDirect(float* out, int frames) { return ReadStereo(out, frames); }

int Stream::ProduceResampled(float* out, int frames) {
  int done = 0;
  while (done < frames) {
    if (m_inPos == m_inCount && !m_decoderDone) {
      m_inPos = 0;
      m_inCount = std::size_t(ReadStereo(m_in.data(), kChunk));
      if (m_inCount == 0) m_decoderDone = true;
    }
    // While dropping the frames before a seek target, write into scratch instead.
    const bool dropping = m_skip > 0;
    float* dst = dropping ? m_scratch.data() : out + std::size_t(done) * 2;
    const std::size_t room = dropping ? std::size_t(std::min<std::int64_t>(m_skip, kChunk))
                                      : std::size_t(std::min(frames - done, kChunk));
    std::size_t used = 0, made = 0;
    const bool flushing = m_inPos == m_inCount;
    m_resampler->Process(flushing ? nullptr : m_in.data() + m_inPos * 2, m_inCount - m_inPos, used, dst, room,
                         made);
    m_inPos += used;
    if (dropping)
      m_skip -= std::int64_t(made);
    else
      done += int(made);
    if (flushing && made == 0) break;  // decoder finished and the resampler is drained
  }
  return done;
}

int Stream::Pull(float* out, int frames) {
  if (m_ring.empty()) AllocateBuffers();
  int done = 0;
  while (done < frames && !m_eof) {
    const std::int64_t left = m_sectionEnd - m_produced;
    if (left <= 0) {
      m_eof = true;
      break;
    }
    const int want = int(std::min<std::int64_t>(frames - done, left));
    float* dst = out + std::size_t(done) * 2;
    const int got = m_resampler ? ProduceResampled(dst, want) : ProduceDirect(dst, want);
    if (got == 0) {
      if (m_length - m_produced <= kMaxPad) {
        const int pad = int(std::min<std::int64_t>(want, left));
        std::memset(dst, 0, sizeof(float) * 2 * pad);
        done += pad;
        m_produced += pad;
        continue;
      }
      m_eof = true;
      break;
    }
    done += got;
    m_produced += got;
  }
  if (gain != 1.0f)
    for (std::size_t i = 0; i < std::size_t(done) * 2; ++i) out[i] *= gain;
  for (auto& fx : effects) fx.eq.Process(out, done);
  if (softLimit) SoftLimit(out, std::size_t(done) * 2);
  for (int i = 0; i < done; ++i) {
    m_ring[std::size_t(m_ringEnd % kRing)] = 0.5f * (out[2 * i] + out[2 * i + 1]);
    ++m_ringEnd;
  }
  return done;
}

void Stream::SetSection(std::int64_t startFrame, std::int64_t endFrame) {
  m_sectionEnd = endFrame > 0 && endFrame < m_length ? endFrame : m_length;
  m_sectionStart = std::clamp<std::int64_t>(startFrame, 0, m_sectionEnd);
  // An end moved on past the sound already made lets the stream play on into it.
  if (m_eof && m_produced < m_sectionEnd && m_produced < m_length) m_eof = false;
}

bool Stream::SeekFrame(std::int64_t frame, bool keepHistory) {
  if (frame < 0 || frame > m_length) return false;
  m_onDevice = false;
  m_eof = false;
  if (keepHistory && frame >= m_ringBegin && frame <= m_ringEnd)
    m_ringEnd = frame;
  else
    m_ringBegin = m_ringEnd = frame;
  if (!m_resampler) {
    if (frame < m_length && !m_decoder->Seek(frame)) return false;
    m_produced = frame;
    return true;
  }
  // The output grid meets the source grid every m_inStep source frames; start the resampler on
  // such a meeting point before the target and drop what comes out before it, so the first
  // sample delivered is the one a decode from the start would have given at that time.
  const std::int64_t rate = m_decoder->SampleRate();
  std::int64_t src = frame * rate / kOutRate - kPreroll;
  if (src < 0) src = 0;
  src = src / m_inStep * m_inStep;
  if (!m_decoder->Seek(src)) return false;
  m_resampler->Reset();
  m_inPos = m_inCount = 0;
  m_decoderDone = false;
  m_skip = frame - src / m_inStep * m_outStep;
  m_produced = frame;
  return true;
}

void Stream::NoteDeviceBlock(std::int64_t start, int count, Clock::time_point when, int latency) {
  if (!m_onDevice) m_floor = start;
  m_latency = latency;
  m_blockStart = start;
  m_blockCount = count;
  m_blockTime = when;
  m_onDevice = true;
}

// The device starts a block once what it holds has played; in between, the position moves on
// with the clock, never past the block and never back before the point it restarted from.
std::int64_t Stream::HeardFrame(Clock::time_point now) const {
  if (!m_onDevice) return m_produced;
  const double elapsed = std::chrono::duration<double>(now - m_blockTime).count();
  const std::int64_t into =
      std::clamp<std::int64_t>(std::int64_t(elapsed * kOutRate), 0, std::int64_t(m_blockCount) + m_latency);
  return std::max(m_floor, m_blockStart + into - m_latency);
}

void Stream::RecentMono(std::int64_t frame, float* out, int count) const {
  if (m_ring.empty()) {
    std::fill_n(out, count, 0.0f);
    return;
  }
  frame = std::min(frame, m_ringEnd);
  const std::int64_t oldest = std::max(m_ringBegin, m_ringEnd - kRing);
  const std::int64_t first = frame - count;
  const int zeros = int(std::clamp<std::int64_t>(oldest - first, 0, count));
  std::fill_n(out, zeros, 0.0f);
  // The kept samples are at most two runs of the ring: up to its end, then from its start.
  int i = zeros;
  while (i < count) {
    const auto at = std::size_t((first + i) % kRing);
    const int run = int(std::min<std::size_t>(std::size_t(count - i), kRing - at));
    std::copy_n(m_ring.data() + at, run, out + i);
    i += run;
  }
}
