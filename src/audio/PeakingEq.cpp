#include "audio/PeakingEq.h"

#include <cmath>
#include <complex>
#include <numbers>

bool PeakingEq::SetParameters(const AudioLibrary::ParamEq& p) {
  if (!std::isfinite(p.center) || !std::isfinite(p.bandwidth) || !std::isfinite(p.gain) || p.center <= 0 ||
      p.center >= kRate / 2 || p.bandwidth <= 0 || p.bandwidth > 120 || std::fabs(p.gain) > 60)
    return false;
  m_params = p;
  const double a = std::pow(10.0, p.gain / 40.0);
  const double w0 = 2 * std::numbers::pi * p.center / kRate;
  const double octaves = p.bandwidth / 12.0;
  const double alpha = std::sin(w0) * std::sinh(std::log(2.0) / 2 * octaves * w0 / std::sin(w0));
  const double a0 = 1 + alpha / a;
  m_b0 = (1 + alpha * a) / a0;
  m_b1 = -2 * std::cos(w0) / a0;
  m_b2 = (1 - alpha * a) / a0;
  m_a1 = m_b1;
  m_a2 = (1 - alpha / a) / a0;
  m_identity = p.gain == 0;
  return true;
}

double PeakingEq::ResponseDb(double hz) const {
  const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * hz / kRate);
  const std::complex<double> z2 = z1 * z1;
  const std::complex<double> h = (m_b0 + m_b1 * z1 + m_b2 * z2) / (1.0 + m_a1 * z1 + m_a2 * z2);
  return 20 * std::log10(std::abs(h));
}

// Transposed direct form II in double: at the low bands of a 44.1 kHz equaliser the poles sit
// so close to the unit circle that float state would add audible noise.
void PeakingEq::Process(float* s, int frames) {
  if (m_identity) return;
  double z00 = m_z[0][0], z01 = m_z[0][1], z10 = m_z[1][0], z11 = m_z[1][1];
  const double b0 = m_b0, b1 = m_b1, b2 = m_b2, a1 = m_a1, a2 = m_a2;
  for (int i = 0; i < frames; ++i) {
    const double l = s[2 * i], r = s[2 * i + 1];
    const double yl = b0 * l + z00;
    const double yr = b0 * r + z10;
    z00 = b1 * l - a1 * yl + z01;
    z01 = b2 * l - a2 * yl;
    z10 = b1 * r - a1 * yr + z11;
    z11 = b2 * r - a2 * yr;
    s[2 * i] = float(yl);
    s[2 * i + 1] = float(yr);
  }
  m_z[0][0] = z00;
  m_z[0][1] = z01;
  m_z[1][0] = z10;
  m_z[1][1] = z11;
}
