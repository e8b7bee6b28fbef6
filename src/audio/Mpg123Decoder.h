#pragma once
// MPEG audio layers I, II and III through libmpg123, gapless and with an exact length.

#include <mpg123.h>

#include <QByteArray>
#include <QString>
#include <memory>

#include "audio/IDecoder.h"

class Mpg123Decoder : public IDecoder {
 public:
  // Null unless the file really is MPEG audio: a chain of valid frame headers and a first decode.
  static DecoderPtr Open(const QString& path);
  // The same on the first bytes of the file, already read by the caller (`head` may be shorter
  // than what the test needs: the rest is read here). `quickLength` false always counts the
  // length with libmpg123's own scan (kept for comparing the two).
  static DecoderPtr Open(const QString& path, const QByteArray& head, std::int64_t fileSize,
                         bool quickLength = true);
  // The content test on its own, on the first bytes of a file (exposed for tests and fuzzing).
  static bool LooksLikeMpeg(const unsigned char* data, std::size_t size, std::int64_t fileSize);
  // The length in frames as the quick count finds it without libmpg123, or -1 when it is left to
  // libmpg123's own reading (exposed for tests). A short file's frames are walked; a long one is
  // counted from an encoder's info frame (Xing, Info or VBRI) whose stream size matches the file,
  // or, without one, from its bytes when its frames show one bit rate wherever they are sampled.
  static std::int64_t QuickLength(const QString& path, const QByteArray& head, std::int64_t fileSize);

  int SampleRate() const override { return m_rate; }
  int Channels() const override { return m_channels; }
  std::int64_t LengthFrames() const override { return m_length; }
  int Read(float* interleaved, int frames) override;
  bool Seek(std::int64_t frame) override;
  std::int64_t FileSize() const override { return m_fileSize; }

 private:
  struct HandleCloser {
    void operator()(mpg123_handle* h) const;
  };
  // Opens libmpg123 on the file with its output fixed to m_rate and m_channels (when known).
  bool OpenHandle();
  // libmpg123 is opened at the first decode or seek when the length was known without it.
  bool EnsureHandle();

  std::unique_ptr<mpg123_handle, HandleCloser> m_handle;
  QString m_path;
  bool m_handleFailed = false;
  int m_rate = 0;
  int m_channels = 0;
  std::int64_t m_length = 0;
  std::int64_t m_fileSize = 0;
};
