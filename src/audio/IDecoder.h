#pragma once
// One small table of calls that every decoder offers, built in or from a plug-in. The stream
// pipeline resamples and mixes whatever a decoder gives to 44 100 Hz stereo.

#include <QString>
#include <cstdint>
#include <memory>

class IDecoder {
 public:
  virtual ~IDecoder() = default;
  virtual int SampleRate() const = 0;
  virtual int Channels() const = 0;
  // Length in frames of the file's own rate; -1 when unknown.
  virtual std::int64_t LengthFrames() const = 0;
  // Reads up to `frames` interleaved float frames (-1..1); returns the frames read, 0 at the end.
  virtual int Read(float* interleaved, int frames) = 0;
  // Seeks to a frame of the file's own rate, exact to the sample.
  virtual bool Seek(std::int64_t frame) = 0;
  // Size of the file in bytes.
  virtual std::int64_t FileSize() const = 0;
};

using DecoderPtr = std::unique_ptr<IDecoder>;
