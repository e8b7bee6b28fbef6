#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include "audio/PluginHost.h"

namespace {

const QString kPlugins = QStringLiteral(SV_PLUGIN_DIR);
const QString kBad = QStringLiteral(SV_TEST_PLUGIN_DIR);
const QString kData = QStringLiteral(SV_TEST_DATA "/plugins");

void LoadShipped() {
  ASSERT_NE(PluginHost::Load(kPlugins + "/flac.dll"), 0u);
  ASSERT_NE(PluginHost::Load(kPlugins + "/ffmpeg.dll"), 0u);
}

std::vector<float> ReadAll(IDecoder& d) {
  std::vector<float> all;
  std::vector<float> buf(size_t(1000) * size_t(d.Channels()));
  for (int n; (n = d.Read(buf.data(), 1000)) > 0;)
    all.insert(all.end(), buf.begin(), buf.begin() + std::ptrdiff_t(n) * d.Channels());
  return all;
}

// The ramp fixtures hold the frame number as the 16-bit sample value.
float RampSample(int frame) { return float(frame) / 32768.0f; }

}  // namespace

TEST(PluginHost, RefusesBrokenPluginsAndStillLoadsGoodOnes) {
  QTemporaryDir tmp;
  QFile text(tmp.filePath("text.dll"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a shared object");
  text.close();
  const QString refused[] = {kBad + "/bad_magic.dll",  kBad + "/bad_version.dll",   kBad + "/no_formats.dll",
                             kBad + "/no_symbol.dll",  kBad + "/null_call.dll",     kBad + "/empty_name.dll",
                             tmp.filePath("text.dll"), tmp.filePath("missing.dll"), QString()};
  ASSERT_TRUE(QFile::exists(kBad + "/null_call.dll")) << "test plug-ins not built";
  for (const QString& path : refused) {
    EXPECT_EQ(PluginHost::Load(path), 0u) << qPrintable(path);
  }

  AudioLibrary::Handle flac = PluginHost::Load(kPlugins + "/flac.dll");
  ASSERT_NE(flac, 0u);
  EXPECT_EQ(PluginHost::Load(kPlugins + "/flac.dll"), flac) << "loading twice gives the same plug-in";
  auto formats = PluginHost::Formats(flac);
  ASSERT_EQ(formats.size(), 1u);
  EXPECT_EQ(formats[0].name, "FLAC");
  EXPECT_EQ(formats[0].exts, "*.flac");
  EXPECT_TRUE(PluginHost::Formats(0).empty());

  AudioLibrary::Handle ff = PluginHost::Load(kPlugins + "/ffmpeg.dll");
  ASSERT_NE(ff, 0u);
  QStringList exts;
  for (const auto& f : PluginHost::Formats(ff)) exts << f.exts;
  EXPECT_EQ(exts.join(";"), "*.m4a;*.mp4;*.m4b;*.aac;*.opus;*.wma;*.ape;*.wv;*.aif;*.aiff;*.aifc");

  // Forgetting the plug-ins keeps their code mapped (no unload) but stops offering them.
  PluginHost::FreeAll();
  EXPECT_TRUE(PluginHost::Formats(flac).empty());
  EXPECT_EQ(PluginHost::OpenDecoder(kData + "/ramp.flac"), nullptr);
  EXPECT_NE(PluginHost::Load(kPlugins + "/flac.dll"), 0u);
  EXPECT_NE(PluginHost::OpenDecoder(kData + "/ramp.flac"), nullptr);
}

TEST(PluginHost, LosslessFixturesDecodeWithExactLengthAndSeek) {
  LoadShipped();
  struct Case {
    const char* file;
    int rate, channels;
    std::int64_t frames;
  };
  for (const Case& c : {Case{"ramp.flac", 44100, 2, 11025}, Case{"ramp48m.flac", 48000, 1, 4800},
                        Case{"ramp.m4a", 44100, 2, 11025}, Case{"ramp1k.wv", 44100, 2, 1000},
                        Case{"ramp1k.aiff", 44100, 2, 1000}}) {
    SCOPED_TRACE(c.file);
    DecoderPtr d = PluginHost::OpenDecoder(kData + "/" + c.file);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->SampleRate(), c.rate);
    EXPECT_EQ(d->Channels(), c.channels);
    EXPECT_EQ(d->LengthFrames(), c.frames);
    EXPECT_EQ(d->FileSize(), QFileInfo(kData + "/" + c.file).size());

    std::vector<float> all = ReadAll(*d);
    ASSERT_EQ(std::int64_t(all.size()), c.frames * c.channels);
    for (std::int64_t i = 0; i < c.frames; i += 997)
      ASSERT_EQ(all[size_t(i * c.channels)], RampSample(int(i)));

    // Exact to the sample, forwards, backwards, inside the first block and at the very end.
    const std::int64_t late = std::min<std::int64_t>(4095, c.frames - 2);
    for (std::int64_t target : {c.frames / 2 + 7, std::int64_t(3), late, c.frames - 1}) {
      ASSERT_TRUE(d->Seek(target));
      float frame[2] = {};
      ASSERT_EQ(d->Read(frame, 1), 1) << target;
      EXPECT_EQ(frame[0], RampSample(int(target))) << target;
      if (c.channels == 2) {
        EXPECT_EQ(frame[1], -RampSample(int(target))) << target;
      }
    }
    EXPECT_TRUE(d->Seek(c.frames));
    float frame[2];
    EXPECT_EQ(d->Read(frame, 1), 0);
  }
}

// Lossy codecs pad their first and last blocks (AAC priming, Opus pre-skip): the length and the
// sound handed out are those of the encoded signal alone.
TEST(PluginHost, LossyLengthMatchesTheDecodedSound) {
  LoadShipped();
  struct Case {
    const char* file;
    int rate;
    std::int64_t frames;
  };
  for (const Case& c : {Case{"sine.m4a", 44100, 22050}, Case{"sine.opus", 48000, 24000}}) {
    SCOPED_TRACE(c.file);
    DecoderPtr d = PluginHost::OpenDecoder(kData + "/" + c.file);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->SampleRate(), c.rate);
    EXPECT_EQ(d->Channels(), 2);
    EXPECT_EQ(d->LengthFrames(), c.frames);
    EXPECT_EQ(std::int64_t(ReadAll(*d).size()), c.frames * 2);
    ASSERT_TRUE(d->Seek(c.frames / 2));
    EXPECT_EQ(std::int64_t(ReadAll(*d).size()), c.frames / 2 * 2);
  }
}

TEST(PluginHost, NonAudioIsRefusedByEveryPlugin) {
  LoadShipped();
  QTemporaryDir tmp;
  QFile empty(tmp.filePath("empty.flac"));
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  QFile truncated(tmp.filePath("cut.m4a"));
  QFile whole(kData + "/sine.m4a");
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly) && truncated.open(QIODevice::WriteOnly));
  truncated.write(whole.read(40));
  truncated.close();
  for (const QString& path : {kData + "/noise.mp3", tmp.filePath("empty.flac"), tmp.filePath("cut.m4a"),
                              tmp.filePath("missing.flac")})
    EXPECT_EQ(PluginHost::OpenDecoder(path), nullptr) << qPrintable(path);
}

// A header that claims two channels over mono frames: libFLAC stops the stream, and reading and
// seeking must then end instead of waiting for sound that never comes.
TEST(PluginHost, FlacFramesThatBreakTheHeaderEndTheStream) {
  LoadShipped();
  QFile src(kData + "/ramp48m.flac");
  ASSERT_TRUE(src.open(QIODevice::ReadOnly));
  QByteArray bytes = src.readAll();
  ASSERT_EQ(bytes.mid(0, 4), "fLaC");
  ASSERT_EQ((quint8(bytes[20]) >> 1) & 7, 0) << "fixture is mono";
  bytes[20] = char(quint8(bytes[20]) | 0x02);  // channels - 1 = 1
  QTemporaryDir tmp;
  QFile bad(tmp.filePath("liar.flac"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write(bytes);
  bad.close();

  DecoderPtr d = PluginHost::OpenDecoder(bad.fileName());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Channels(), 2);
  EXPECT_EQ(ReadAll(*d).size(), 0u);
  d->Seek(100);
  EXPECT_EQ(ReadAll(*d).size(), 0u);
}
