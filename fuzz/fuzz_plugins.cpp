// Arbitrary bytes handed to the shipped decoder plug-ins (bin/Plugin beside the fuzzer): open,
// a few blocks read, seeks to the middle, past the end and back to the start, more reads.

#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "audio/PluginHost.h"

namespace {

QString PluginFolder() {
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return QString();
  exe[n] = '\0';
  return QFileInfo(QString::fromLocal8Bit(exe)).absolutePath() + QStringLiteral("/Plugin");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const QString path = [] {
    const QString folder = PluginFolder();
    if (!PluginHost::Load(folder + "/flac.dll") || !PluginHost::Load(folder + "/ffmpeg.dll")) {
      std::fprintf(stderr, "fuzz_plugins: build the plug-ins first (%s)\n", qPrintable(folder));
      std::abort();
    }
    return QDir::tempPath() + QStringLiteral("/fuzz_plugins_%1.bin").arg(getpid());
  }();
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  DecoderPtr d = PluginHost::OpenDecoder(path);
  if (!d) return 0;
  std::vector<float> block(std::size_t(1024) * std::size_t(d->Channels()));
  auto readSome = [&](int blocks) {
    for (int i = 0; i < blocks && d->Read(block.data(), 1024) > 0; ++i) {
    }
  };
  readSome(4);
  const std::int64_t length = d->LengthFrames();
  d->Seek(length > 0 ? length / 2 : 1000);
  readSome(2);
  d->Seek(length > 0 ? length + 10 : 1 << 30);
  readSome(1);
  d->Seek(0);
  readSome(2);
  return 0;
}
