#pragma once
// EBU R128 loudness of one song: its integrated loudness and true peak, measured on the file's
// own samples (rate and channels as the file has them, so that a mono file is one channel and
// not a doubled one), and the measurement kept so that songs can be joined into an album.

#include <QString>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class LoudnessMeter {
 public:
  // ReplayGain 2.0 plays every song as loud as -18 LUFS.
  static constexpr double kReferenceLufs = -18.0;
  // Opus's R128 gains are counted from EBU R128's own target.
  static constexpr double kR128Lufs = -23.0;

  struct Result {
    double lufs = 0;      // integrated loudness; -inf for a silent song
    double truePeak = 0;  // linear, 1 = full scale, the largest of the channels
    double Gain() const;  // dB that bring the song to the reference
    double TruePeakDb() const;
  };

  LoudnessMeter();
  ~LoudnessMeter();
  LoudnessMeter(LoudnessMeter&&) noexcept;
  LoudnessMeter& operator=(LoudnessMeter&&) noexcept;

  // Decodes all of `path` through the audio library. Nothing when it does not decode or when
  // `cancel` was set meanwhile (checked between blocks).
  std::optional<Result> Measure(const QString& path, const std::atomic<bool>* cancel = nullptr);

  // The loudness and peak of the songs measured by `meters` played one after the other (an album);
  // meters that measured nothing are left out. Nothing when none measured anything.
  static std::optional<Result> Joined(const std::vector<const LoudnessMeter*>& meters);

  static double GainOf(double lufs);

 private:
  struct State;  // the library's measurement
  std::unique_ptr<State> m_state;
  double m_truePeak = 0;
};
