// The output device chosen by name, against two null sinks of a private PulseAudio daemon: the
// stream goes to the chosen sink, moves at once to the other one where it was, and a stored name
// that is gone plays on the default device. (How fast a null sink of a daemon without a real-time
// clock takes the sound varies, so only where it goes is checked.)

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "AudioTestSupport.h"
#include "audio/AudioLibrary.h"

using namespace AudioLibrary;

namespace {

class PrivatePulse : public ::testing::Test {
 protected:
  AudioLibrary::Library lib;
  void SetUp() override {
    const QString binary = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (binary.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
      GTEST_SKIP() << "no pulseaudio and pactl here";
    QFile script(dir.filePath("test.pa"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(
        "load-module module-native-protocol-unix auth-anonymous=1\n"
        "load-module module-null-sink sink_name=sv_one sink_properties=device.description=SinkOne\n"
        "load-module module-null-sink sink_name=sv_two sink_properties=device.description=SinkTwo\n");
    script.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir.path());
    env.insert("XDG_RUNTIME_DIR", dir.path());
    env.insert("PULSE_RUNTIME_PATH", dir.filePath("run"));
    daemon.setProcessEnvironment(env);
    daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon.start(binary, {"-n", "-F", script.fileName(), "--daemonize=no", "--exit-idle-time=-1",
                          "--use-pid-file=no", "--log-level=error"});
    server = "unix:" + dir.filePath("run/native");
    for (int i = 0; i < 100 && !QFile::exists(dir.filePath("run/native")); ++i) QThread::msleep(20);
    if (!daemon.waitForStarted(2000) || !QFile::exists(dir.filePath("run/native")))
      GTEST_SKIP() << "no private pulse daemon could start";
    savedDriver = qgetenv("SDL_AUDIODRIVER");
    qputenv("SDL_AUDIODRIVER", "pulseaudio");
    qputenv("PULSE_SERVER", server.toLocal8Bit());
  }
  void TearDown() override {
    lib.Free();
    lib.SetOutputDevice(QString());
    if (daemon.state() != QProcess::NotRunning) {
      daemon.terminate();
      daemon.waitForFinished(3000);
      qputenv("SDL_AUDIODRIVER", savedDriver);
      qunsetenv("PULSE_SERVER");
    }
  }
  // The sink names that the player's streams play into now.
  QStringList SinksPlaying() {
    QProcess pactl;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PULSE_SERVER", server);
    pactl.setProcessEnvironment(env);
    pactl.start("pactl", {"list", "short", "sinks"});
    pactl.waitForFinished(5000);
    QMap<QString, QString> names;
    for (const QString& line :
         QString::fromUtf8(pactl.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
      names[line.section('\t', 0, 0)] = line.section('\t', 1, 1);
    pactl.start("pactl", {"list", "short", "sink-inputs"});
    pactl.waitForFinished(5000);
    QStringList sinks;
    for (const QString& line :
         QString::fromUtf8(pactl.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
      sinks << names.value(line.section('\t', 1, 1));
    return sinks;
  }

  QTemporaryDir dir;
  QProcess daemon;
  QString server;
  QByteArray savedDriver;
};

}  // namespace

TEST_F(PrivatePulse, StreamGoesToTheChosenSinkAndMovesWithItsPosition) {
  ASSERT_TRUE(lib.Init(-1, 44100));
  const QStringList devices = OutputDevices();
  ASSERT_TRUE(devices.contains("SinkOne") && devices.contains("SinkTwo")) << devices.join(", ").toStdString();
  ASSERT_TRUE(lib.SetOutputDevice("SinkOne"));
  const QString song = dir.filePath("song.wav");
  ASSERT_TRUE(audiotest::WriteSine(song, 44100, 2, 440, 0.3, 5 * 44100));
  const Handle h = lib.StreamCreateFile(song);
  ASSERT_TRUE(lib.ChannelPlay(h, false));
  QThread::msleep(600);
  EXPECT_EQ(SinksPlaying(), QStringList{"sv_one"});

  const double before = ChannelBytes2Seconds(h, lib.ChannelGetPosition(h));
  ASSERT_TRUE(lib.SetOutputDevice("SinkTwo"));
  const double after = ChannelBytes2Seconds(h, lib.ChannelGetPosition(h));
  EXPECT_NEAR(after, before, 0.1);  // nothing skipped, nothing replayed beyond the switch itself
  QThread::msleep(600);
  EXPECT_EQ(SinksPlaying(), QStringList{"sv_two"});
  EXPECT_EQ(lib.ChannelIsActive(h), Playing);
  lib.StreamFree(h);
  lib.Free();

  // A stored device that is gone: the default one plays, and the name is kept for later.
  lib.SetOutputDevice("NoSuchSink");
  ASSERT_TRUE(lib.Init(-1, 44100));
  const Handle again = lib.StreamCreateFile(song);
  ASSERT_TRUE(lib.ChannelPlay(again, false));
  QThread::msleep(600);
  EXPECT_EQ(SinksPlaying().size(), 1);
  lib.StreamFree(again);
}
