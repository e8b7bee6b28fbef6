#pragma once
// One peaking equaliser band (the RBJ audio-EQ-cookbook biquad) on 44 100 Hz stereo.

#include "audio/AudioLibrary.h"

class PeakingEq {
 public:
  static constexpr double kRate = 44100.0;

  // False (and nothing changed) for parameters no filter can have.
  bool SetParameters(const AudioLibrary::ParamEq& params);
  const AudioLibrary::ParamEq& Parameters() const { return m_params; }
  void Process(float* stereo, int frames);
  // The filter's own magnitude response in dB at a frequency.
  double ResponseDb(double hz) const;

 private:
  AudioLibrary::ParamEq m_params;
  bool m_identity = true;
  double m_b0 = 1, m_b1 = 0, m_b2 = 0, m_a1 = 0, m_a2 = 0;
  double m_z[2][2] = {{0, 0}, {0, 0}};
};
