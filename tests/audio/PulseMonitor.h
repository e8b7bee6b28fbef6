#pragma once
// A PulseAudio daemon of a test's own with one null sink, and a recorder of what that sink plays
// (its monitor, through parec), each recorded frame with the time it reached the sink. A song
// whose every frame says its own number lets a recording tell which frame was heard when.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "AudioTestSupport.h"

namespace audiotest {

// A frame number in a stereo 44.1 kHz sample pair: its low 15 bits on the left, the rest on the
// right, each shifted to sit around zero. Exact through 16-bit output at full volume.
constexpr int kCodeHalf = 16384;
inline bool WriteCodedSong(const QString& path, int frames, int first = 0) {
  return WriteWav(path, 44100, 2, frames, [first](int i, int c) {
    const int n = first + i;
    return double(((c == 0 ? n & 0x7fff : n >> 15) - kCodeHalf)) / 32768.0;
  });
}
// The frame number a recorded pair carries; -1 for silence.
inline std::int64_t CodedFrame(std::int16_t left, std::int16_t right) {
  if (left == 0 && right == 0) return -1;
  return (std::int64_t(right + kCodeHalf) << 15) | std::int64_t(left + kCodeHalf);
}

class PrivatePulseDaemon {
 public:
  // Starts the daemon and points this process (PULSE_SERVER) at it; Running() says whether it did.
  PrivatePulseDaemon() {
    const QString binary = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (binary.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty()) return;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", m_dir.path());
    env.insert("XDG_RUNTIME_DIR", m_dir.path());
    env.insert("PULSE_RUNTIME_PATH", m_dir.filePath("run"));
    m_daemon.setProcessEnvironment(env);
    m_daemon.setStandardOutputFile(QProcess::nullDevice());
    m_daemon.setStandardErrorFile(QProcess::nullDevice());
    m_daemon.start(binary, {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                            "--log-level=error", "-L", "module-null-sink sink_name=sv_null", "-L",
                            "module-native-protocol-unix auth-anonymous=1"});
    const QString socket = m_dir.filePath("run/native");
    for (int i = 0; i < 150 && !QFile::exists(socket); ++i) QThread::msleep(20);
    if (!m_daemon.waitForStarted(2000) || !QFile::exists(socket)) return;
    m_saved = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", ("unix:" + socket).toLocal8Bit());
    m_running = true;
  }
  ~PrivatePulseDaemon() {
    if (m_running) qputenv("PULSE_SERVER", m_saved);
    if (m_daemon.state() != QProcess::NotRunning) {
      m_daemon.terminate();
      m_daemon.waitForFinished(3000);
    }
  }
  bool Running() const { return m_running; }
  const QTemporaryDir& Dir() const { return m_dir; }

 private:
  QTemporaryDir m_dir;
  QProcess m_daemon;
  QByteArray m_saved;
  bool m_running = false;
};

// Records the null sink from construction on. A recorded frame i reached the sink at a fixed
// offset + i / 44100 s: the monitor runs on the sink's clock, and each block comes in no sooner
// than its last frame was rendered, so the earliest block tells the offset. (A null sink renders
// ahead by its own short latency: the times are those of rendering.)
class SinkRecorder {
 public:
  using Clock = std::chrono::steady_clock;
  SinkRecorder() : m_reader([this] { Read(); }) {
    for (int i = 0; i < 200 && !Recording(); ++i) QThread::msleep(10);
    QThread::msleep(kSettleMs + 50);
  }
  ~SinkRecorder() {
    m_stop = true;
    m_reader.join();
  }
  // The frames recorded so far, interleaved.
  std::vector<std::int16_t> Samples() {
    std::lock_guard lock(m_mutex);
    return m_samples;
  }
  bool Recording() {
    std::lock_guard lock(m_mutex);
    return !m_samples.empty();
  }
  // The recorded frame that was playing at `t`, and the time a recorded frame was played.
  std::int64_t FrameAt(Clock::time_point t) {
    std::lock_guard lock(m_mutex);
    return std::int64_t(std::chrono::duration<double>(t - m_start).count() * 44100.0);
  }
  Clock::time_point TimeOf(std::int64_t frame) {
    std::lock_guard lock(m_mutex);
    return m_start +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frame / 44100.0));
  }

 private:
  void Read() {
    QProcess parec;
    parec.start("parec", {"--device=sv_null.monitor", "--format=s16le", "--rate=44100", "--channels=2",
                          "--raw", "--latency-msec=5"});
    if (!parec.waitForStarted(5000)) return;
    while (!m_stop) {
      if (!parec.waitForReadyRead(50)) continue;
      const QByteArray got = parec.readAll();
      const auto now = Clock::now();
      std::lock_guard lock(m_mutex);
      m_bytes.append(got);
      const std::size_t frames = std::size_t(m_bytes.size()) / 4;
      const std::size_t old = m_samples.size();
      m_samples.resize(frames * 2);
      std::memcpy(m_samples.data() + old, m_bytes.constData() + old * 2, (m_samples.size() - old) * 2);
      const auto start =
          now - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frames / 44100.0));
      // A sink that was idle renders far ahead until the recording asks for short blocks: the
      // blocks of the first moments tell nothing of the clock.
      if (old == 0) m_first = now;
      const bool settled = now - m_first > std::chrono::milliseconds(kSettleMs);
      if (old == 0 || start < m_start || (settled && !m_settled)) m_start = start;
      m_settled = settled;
    }
    parec.terminate();
    parec.waitForFinished(3000);
  }

  static constexpr int kSettleMs = 300;
  std::atomic<bool> m_stop{false};
  std::mutex m_mutex;
  Clock::time_point m_first{};
  bool m_settled = false;
  QByteArray m_bytes;
  std::vector<std::int16_t> m_samples;
  Clock::time_point m_start{};
  std::thread m_reader;  // last: it starts once the rest is there
};

}  // namespace audiotest
