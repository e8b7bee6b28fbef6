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
  static const QString path = [] {
    if (!AudioLibrary::Init(0, 44100)) std::abort();
    return QDir::tempPath() + QStringLiteral("/fuzz_stream_%1.bin").arg(getpid());
  }();
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  const AudioLibrary::Handle h = AudioLibrary::StreamCreateFile(path);
  if (h) {
    std::int16_t block[2 * 1024];
    for (int i = 0; i < 4 && AudioLibrary::ChannelRender(h, block, 1024) > 0; ++i) {
    }
    const std::uint64_t length = AudioLibrary::ChannelGetLength(h);
    AudioLibrary::ChannelSetPosition(h, length / 2 / 4 * 4);
    for (int i = 0; i < 2 && AudioLibrary::ChannelRender(h, block, 1024) > 0; ++i) {
    }
    float fft[2048];
    AudioLibrary::ChannelGetFFT4096(h, fft);
    AudioLibrary::StreamFree(h);
  }
  return 0;
}
