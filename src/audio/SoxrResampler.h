#pragma once
// High-quality rate conversion of interleaved stereo float to 44 100 Hz (libsoxr).

#include <soxr.h>

#include <cstddef>
#include <memory>

class SoxrResampler {
 public:
  SoxrResampler(double inRate, double outRate);
  bool Valid() const { return m_soxr != nullptr; }
  // Consumes up to inFrames (nullptr = end of input, flush) and writes up to outFrames.
  void Process(const float* in, std::size_t inFrames, std::size_t& inUsed, float* out, std::size_t outFrames,
               std::size_t& outDone);
  void Reset();

 private:
  struct Deleter {
    void operator()(soxr_t s) const { soxr_delete(s); }
  };
  std::unique_ptr<soxr, Deleter> m_soxr;
};
