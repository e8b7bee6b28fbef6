#pragma once
// One open stream: a decoder, its conversion to 44 100 Hz stereo, its effects, its position and
// play state. Not thread-safe by itself: the library calls it under its own lock.

#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/AudioLibrary.h"
#include "audio/IDecoder.h"
#include "audio/PeakingEq.h"
#include "audio/SoxrResampler.h"

class Stream {
 public:
  static constexpr int kOutRate = 44100;
  using Clock = std::chrono::steady_clock;

  Stream(DecoderPtr decoder, QString path);
  bool Valid() const { return m_valid; }

  const QString& Path() const { return m_path; }
  int SourceChannels() const { return m_decoder->Channels(); }
  int SourceRate() const { return m_decoder->SampleRate(); }
  std::int64_t FileSize() const { return m_decoder->FileSize(); }
  std::int64_t LengthFrames() const { return m_length; }

  // Output frames: decoded and processed, 44 100 Hz stereo interleaved.
  int Pull(float* out, int frames);
  // keepHistory: the spectrum keeps the sound before `frame` (a pause, not a jump).
  bool SeekFrame(std::int64_t frame, bool keepHistory = false);
  std::int64_t DecodedFrame() const { return m_produced; }
  bool AtEnd() const { return m_eof; }

  // The part of the file that plays: the stream ends at `endFrame` (0: the file's end) and a loop
  // or a restart goes back to `startFrame`. Positions stay the file's own.
  void SetSection(std::int64_t startFrame, std::int64_t endFrame);
  std::int64_t SectionStart() const { return m_sectionStart; }
  std::int64_t SectionEnd() const { return m_sectionEnd; }

  // What is being heard: the device took frames [start, start+count) at `when`, and plays them
  // after the `latency` frames it already holds.
  void NoteDeviceBlock(std::int64_t start, int count, Clock::time_point when, int latency);
  std::int64_t HeardFrame(Clock::time_point now) const;

  enum class State { Stopped, Playing, Paused };
  State state = State::Stopped;

  // The latest `count` mono output samples up to `frame` (oldest first, zeros before the start).
  void RecentMono(std::int64_t frame, float* out, int count) const;
  bool HasOutput() const { return m_ringEnd > m_ringBegin; }

  struct Effect {
    AudioLibrary::Handle handle;
    PeakingEq eq;
  };
  std::vector<Effect> effects;

  // A scale on the decoded sound before the effects (ReplayGain); 1 leaves the sound untouched.
  float gain = 1.0f;
  // The output, effects included, is bent softly below full scale (a gain raised without a peak).
  bool softLimit = false;
  // The stream that plays on from this one's last sample, 0 for none (the library's handle).
  AudioLibrary::Handle follower = 0;
  // The device plays the stream again from its first sample straight after its last.
  bool loop = false;

 private:
  void AllocateBuffers();
  int ProduceDirect(float* out, int frames);
  int ProduceResampled(float* out, int frames);
  int ReadStereo(float* out, int frames);  // from the decoder, channels folded to stereo

  DecoderPtr m_decoder;
  QString m_path;
  bool m_valid = false;
  std::int64_t m_length = 0;    // output frames
  std::int64_t m_produced = 0;  // output frame of the next Pull
  bool m_eof = false;
  std::int64_t m_sectionStart = 0;
  std::int64_t m_sectionEnd = 0;  // m_length until a section is set

  std::unique_ptr<SoxrResampler> m_resampler;
  std::int64_t m_inStep = 1, m_outStep = 1;  // source and output frames of one exact alignment step
  std::int64_t m_skip = 0;                   // output frames still to drop after a seek
  bool m_decoderDone = false;
  std::vector<float> m_in;  // stereo source frames waiting for the resampler
  std::size_t m_inPos = 0, m_inCount = 0;
  std::vector<float> m_scratch;
  std::vector<float> m_mix;  // source frames before folding

  std::int64_t m_blockStart = 0;
  int m_blockCount = 0;
  int m_latency = 0;
  std::int64_t m_floor = 0;  // where the sound restarted: nothing before it is heard again
  Clock::time_point m_blockTime{};
  bool m_onDevice = false;

  // Long enough for the FFT window behind the heard frame when the device holds a large block.
  static constexpr int kRing = 32768;
  std::vector<float> m_ring;     // kRing samples once the stream has made sound
  std::int64_t m_ringBegin = 0;  // first output frame kept since the last seek
  std::int64_t m_ringEnd = 0;    // output frame just after the newest kept sample
};
