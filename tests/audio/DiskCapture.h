#pragma once
// SDL's "disk" driver writes the exact device output to a file: these helpers route the output
// there for a test and check a captured sine across song changes.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <vector>

namespace audiotest {

// While alive, the next device opened writes to a file; a block of 4096 frames every `delayMs`
// (93 is real time, the default of 10 several times faster).
class DiskCapture {
 public:
  explicit DiskCapture(int delayMs = 10) : m_saved(qgetenv("SDL_AUDIODRIVER")) {
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", Path().toLocal8Bit());
    qputenv("SDL_DISKAUDIODELAY", QByteArray::number(delayMs));
  }
  ~DiskCapture() {
    qputenv("SDL_AUDIODRIVER", m_saved);
    qunsetenv("SDL_DISKAUDIOFILE");
    qunsetenv("SDL_DISKAUDIODELAY");
  }
  DiskCapture(const DiskCapture&) = delete;
  DiskCapture& operator=(const DiskCapture&) = delete;

  QString Path() const { return m_dir.filePath(QStringLiteral("out.raw")); }
  // The left channel of what the device played (16-bit stereo), once the device is closed.
  std::vector<int> Left() const {
    QFile f(Path());
    std::vector<int> left;
    if (!f.open(QIODevice::ReadOnly)) return left;
    const QByteArray raw = f.readAll();
    const auto* s = reinterpret_cast<const std::int16_t*>(raw.constData());
    for (qsizetype i = 0; i + 1 < raw.size() / 2; i += 2) left.push_back(s[i]);
    return left;
  }

 private:
  QTemporaryDir m_dir;
  QByteArray m_saved;
};

struct Joint {
  std::ptrdiff_t start = -1;  // where the sine starts in the capture; -1 when not found
  int maxError = 0;           // largest difference from the uncut sine, edges of the whole left out
  int maxErrorAtJoints = 0;   // the same within 1024 samples of each joint
  int longestSilence = 0;     // longest run of samples within 2 of zero inside the sine
};

// Compares `out` with `ref` (the uncut sine, 16-bit) where they line up best near the first sound;
// `edge` samples at both ends of the sine are left out of the error (a lossy codec's own
// start-up and fade), not out of the silence count.
inline Joint CompareSine(const std::vector<int>& out, const std::vector<int>& ref,
                         const std::vector<int>& joints, int edge) {
  Joint j;
  const auto first = std::find_if(out.begin(), out.end(), [](int v) { return std::abs(v) > 1500; });
  if (first == out.end()) return j;
  const std::ptrdiff_t guess = first - out.begin();
  double best = 1e300;
  // Within a few periods of the first sound, so that a shift by whole periods is not taken.
  for (std::ptrdiff_t d = std::max<std::ptrdiff_t>(0, guess - 200); d <= guess + 16; ++d) {
    double e = 0;
    for (int n = edge; n < edge + 4000 && n < int(ref.size()) && d + n < std::ptrdiff_t(out.size()); ++n)
      e += double(out[d + n] - ref[n]) * (out[d + n] - ref[n]);
    if (e < best) best = e, j.start = d;
  }
  int run = 0;
  for (int n = 0; n < int(ref.size()); ++n) {
    const std::ptrdiff_t at = j.start + n;
    const int v = at < std::ptrdiff_t(out.size()) ? out[at] : 0;
    run = std::abs(v) <= 2 ? run + 1 : 0;
    j.longestSilence = std::max(j.longestSilence, run);
    if (n < edge || n >= int(ref.size()) - edge) continue;
    const int err = std::abs(v - ref[n]);
    j.maxError = std::max(j.maxError, err);
    for (int at2 : joints)
      if (std::abs(n - at2) <= 1024) j.maxErrorAtJoints = std::max(j.maxErrorAtJoints, err);
  }
  return j;
}

// 16-bit samples of amplitude * sin(2 pi hz n / 44100), n from 0.
inline std::vector<int> SineSamples(double hz, double amplitude, int count) {
  std::vector<int> s(count);
  for (int n = 0; n < count; ++n)
    s[n] = int(std::lround(amplitude * 32767.0 * std::sin(2 * std::numbers::pi * hz * n / 44100.0)));
  return s;
}

}  // namespace audiotest
