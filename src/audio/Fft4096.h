#pragma once
// The 4096-point magnitude spectrum of the visualisation, on one FFTW plan made once.

#include <fftw3.h>

#include <memory>
#include <mutex>

class Fft4096 {
 public:
  static constexpr int kSize = 4096;
  static Fft4096& Instance();
  // Hann-windowed magnitudes of kSize mono samples; a full-scale sine on a bin gives about 0.5.
  // Only the first `bins` are written.
  void Magnitudes(const float* samples, float* out2048, int bins = kSize / 2);
  // The same for the samples that fill(float* in) writes straight into the transform's input;
  // false, with nothing written to out, when fill returns false. Every step of a playing
  // spectrum comes here, and a copy of its sound on the way would be one more block of memory
  // to bring back into the cache each time.
  template <typename Fill>
  bool MagnitudesFrom(Fill&& fill, float* out2048, int bins = kSize / 2) {
    std::lock_guard lock(m_mutex);
    if (!fill(m_in.get())) return false;
    Transform(out2048, bins);
    return true;
  }

 private:
  Fft4096();
  void Transform(float* out, int bins);  // of the samples in m_in
  struct FloatFree {
    void operator()(void* p) const { fftwf_free(p); }
  };
  struct PlanDestroy {
    void operator()(fftwf_plan p) const { fftwf_destroy_plan(p); }
  };
  std::mutex m_mutex;
  std::unique_ptr<float, FloatFree> m_in;
  std::unique_ptr<fftwf_complex, FloatFree> m_out;
  std::unique_ptr<fftwf_plan_s, PlanDestroy> m_plan;
  float m_window[kSize];
};
