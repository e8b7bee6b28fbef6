#include "audio/SoxrResampler.h"

SoxrResampler::SoxrResampler(double inRate, double outRate) {
  soxr_error_t err = nullptr;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  soxr_t s = soxr_create(inRate, outRate, 2, &err, &io, &quality, nullptr);
  if (!err) m_soxr.reset(s);
}

void SoxrResampler::Process(const float* in, std::size_t inFrames, std::size_t& inUsed, float* out,
                            std::size_t outFrames, std::size_t& outDone) {
  inUsed = 0;
  outDone = 0;
  soxr_process(m_soxr.get(), in, in ? inFrames : 0, in ? &inUsed : nullptr, out, outFrames, &outDone);
}

void SoxrResampler::Reset() { soxr_clear(m_soxr.get()); }
