#include "audio/Fft4096.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// Distinct arrays: said so, the compiler applies the window several samples at a time.
void Windowed(float* __restrict samples, const float* __restrict window) {
  for (int i = 0; i < Fft4096::kSize; ++i) samples[i] *= window[i];
}
}  // namespace

Fft4096& Fft4096::Instance() {
  static Fft4096 instance;
  return instance;
}

Fft4096::Fft4096()
    : m_in(static_cast<float*>(fftwf_malloc(sizeof(float) * kSize))),
      m_out(static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * (kSize / 2 + 1)))) {
  m_plan.reset(fftwf_plan_dft_r2c_1d(kSize, m_in.get(), m_out.get(), FFTW_ESTIMATE));
  for (int i = 0; i < kSize; ++i) m_window[i] = float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / kSize));
}

void Fft4096::Magnitudes(const float* samples, float* out, int bins) {
  MagnitudesFrom(
      [samples](float* in) {
        std::copy_n(samples, kSize, in);
        return true;
      },
      out, bins);
}

// The periodic Hann window sums to N/2, so a sine of amplitude A on a bin has |X| = A*N/4;
// scaling by 2/N gives A/2.
void Fft4096::Transform(float* out, int bins) {
  Windowed(m_in.get(), m_window);
  fftwf_execute(m_plan.get());
  const fftwf_complex* x = m_out.get();
  constexpr float kScale = 2.0f / kSize;
  for (int k = 0, n = std::clamp(bins, 0, kSize / 2); k < n; ++k)
    out[k] = std::hypot(x[k][0], x[k][1]) * kScale;
}
