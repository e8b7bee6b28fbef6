// Arbitrary bytes opened as a stream through every built-in decoder, then a few blocks decoded,
// a seek and a few more blocks.

#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "audio/AudioLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const QString path = QDir::tempPath() + QStringLiteral("/fuzz_stream_%1.bin").arg(getpid());
  // A library of its own for each input, without output: nothing one input leaves behind reaches
  // the next.
  AudioLibrary::Library lib;
  if (!lib.Init(0, 44100)) std::abort();
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  const AudioLibrary::Handle h = lib.StreamCreateFile(path);
  if (h) {
    std::int16_t block[2 * 1024];
    for (int i = 0; i < 4 && lib.ChannelRender(h, block, 1024) > 0; ++i) {
    }
    const std::uint64_t length = lib.ChannelGetLength(h);
    lib.ChannelSetPosition(h, length / 2 / 4 * 4);
    for (int i = 0; i < 2 && lib.ChannelRender(h, block, 1024) > 0; ++i) {
    }
    float fft[2048];
    lib.ChannelGetFFT4096(h, fft);
    lib.StreamFree(h);
  }
  return 0;
}
