// Arbitrary bytes as the head and the tail of a long MPEG file, the span between them filled with
// copies of the head: the count of its length from the first frame (an info frame, Xing or VBRI),
// the tags at its end and samples of the frames between, then the decoder opened on it.

#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>

#include "audio/Mpg123Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const QString path = QDir::tempPath() + QStringLiteral("/fuzz_mpeg_length_%1.mp3").arg(getpid());
  // Long enough that the count samples the file rather than walking every frame.
  constexpr qsizetype kFileBytes = 300 * 1024;
  const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
  const QByteArray head = input.left(input.size() / 2), tail = input.mid(input.size() / 2);
  QByteArray file = head;
  while (!head.isEmpty() && file.size() + head.size() + tail.size() < kFileBytes) file += head;
  file += QByteArray(std::max<qsizetype>(0, kFileBytes - file.size() - tail.size()), '\0');
  file += tail;
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(file);
  }
  Mpg123Decoder::QuickLength(path, file.left(1 << 13), file.size());
  if (DecoderPtr d = Mpg123Decoder::Open(path, file.left(1 << 13), file.size())) {
    float block[2 * 1152];
    d->Read(block, 1152);
  }
  return 0;
}
