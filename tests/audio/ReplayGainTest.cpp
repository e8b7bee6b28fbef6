// ReplayGain: the gains of every tag family, Opus's R128 conversion, the scale by mode with its
// peak limit, and what it does to the sound.

#include <gtest/gtest.h>
#include <taglib/apetag.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <functional>

#include "AudioTestSupport.h"
#include "audio/AudioLibrary.h"
#include "audio/AudioSession.h"
#include "audio/ModBass.h"
#include "audio/PluginHost.h"
#include "audio/ReplayGain.h"

namespace {

const std::pair<const char*, const char*> kFields[] = {{"REPLAYGAIN_TRACK_GAIN", "-6.02 dB"},
                                                       {"REPLAYGAIN_TRACK_PEAK", "0.5"},
                                                       {"REPLAYGAIN_ALBUM_GAIN", "+1.50 dB"},
                                                       {"REPLAYGAIN_ALBUM_PEAK", "0.800000"}};

void TagXiph(TagLib::Ogg::XiphComment* x) {
  for (const auto& [k, v] : kFields) x->addField(k, v);
}

struct Family {
  const char* name;
  const char* fixture;
  std::function<void(const QByteArray& path)> tag;
};

QString Copy(const QTemporaryDir& dir, const char* fixture) {
  const QString to = dir.filePath(QString(fixture).section('/', -1));
  QFile::copy(audiotest::Fixture(fixture), to);
  QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  return to;
}

}  // namespace

TEST(ReplayGainTags, EveryFamilyGivesTheSameFourValues) {
  const Family families[] = {
      {"id3v2", "cbr.mp3",
       [](const QByteArray& p) {
         TagLib::MPEG::File f(p.constData());
         for (const auto& [k, v] : kFields) {
           // Tools write the description in either case.
           auto* frame = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::UTF8);
           frame->setDescription(TagLib::String(QByteArray(k).toLower().toStdString()));
           frame->setText(v);
           f.ID3v2Tag(true)->addFrame(frame);
         }
         f.save(TagLib::MPEG::File::ID3v2);
       }},
      {"ape", "cbr.mp3",
       [](const QByteArray& p) {
         TagLib::MPEG::File f(p.constData());
         for (const auto& [k, v] : kFields) f.APETag(true)->addValue(k, v);
         f.save(TagLib::MPEG::File::APE);
       }},
      {"vorbis", "stereo44.ogg",
       [](const QByteArray& p) {
         TagLib::Ogg::Vorbis::File f(p.constData());
         TagXiph(f.tag());
         f.save();
       }},
      {"flac", "gapless/a.flac",
       [](const QByteArray& p) {
         TagLib::FLAC::File f(p.constData());
         TagXiph(f.xiphComment(true));
         f.save();
       }},
      {"mp4", "gapless/a.m4a",
       [](const QByteArray& p) {
         TagLib::MP4::File f(p.constData());
         for (const auto& [k, v] : kFields)
           f.tag()->setItem(TagLib::String("----:com.apple.iTunes:") +
                                TagLib::String(QByteArray(k).toLower().toStdString()),
                            TagLib::StringList(v));
         f.save();
       }},
      {"opus-replaygain", "gapless/a.opus",
       [](const QByteArray& p) {
         TagLib::Ogg::Opus::File f(p.constData());
         TagXiph(f.tag());
         f.save();
       }},
  };
  for (const Family& fam : families) {
    SCOPED_TRACE(fam.name);
    QTemporaryDir dir;
    const QString path = Copy(dir, fam.fixture);
    EXPECT_FALSE(ReplayGain::Read(path).trackGain.has_value());
    fam.tag(QFile::encodeName(path));
    const ReplayGain::Values v = ReplayGain::Read(path);
    ASSERT_TRUE(v.trackGain && v.trackPeak && v.albumGain && v.albumPeak);
    EXPECT_DOUBLE_EQ(*v.trackGain, -6.02);
    EXPECT_DOUBLE_EQ(*v.trackPeak, 0.5);
    EXPECT_DOUBLE_EQ(*v.albumGain, 1.5);
    EXPECT_DOUBLE_EQ(*v.albumPeak, 0.8);
  }
}

TEST(ReplayGainTags, OpusR128GainsAreMovedToTheReplayGainReference) {
  QTemporaryDir dir;
  const QString path = Copy(dir, "gapless/a.opus");
  {
    TagLib::Ogg::Opus::File f(QFile::encodeName(path).constData());
    f.tag()->addField("R128_TRACK_GAIN", "-2816");  // -11 dB against -23 LUFS
    f.tag()->addField("R128_ALBUM_GAIN", "256");    // +1 dB
    f.save();
  }
  const ReplayGain::Values v = ReplayGain::Read(path);
  ASSERT_TRUE(v.trackGain && v.albumGain);
  EXPECT_DOUBLE_EQ(*v.trackGain, -6.0);
  EXPECT_DOUBLE_EQ(*v.albumGain, 6.0);
  EXPECT_FALSE(v.trackPeak || v.albumPeak);
}

TEST(ReplayGainScale, ByModeWithFallbackPeakLimitAndPreamp) {
  using V = ReplayGain::Values;
  const V both{-6.02, 0.5, -3.0, 0.9};
  const V trackOnly{-6.02, 0.5, {}, {}};
  const V loud{12.0, 0.6, {}, {}};
  const V noPeak{6.0, {}, {}, {}};
  const V noPeakCut{-6.0, {}, {}, {}};
  struct Case {
    const char* what;
    V v;
    int mode;
    double preamp, scale;
    bool limiter;
  } cases[] = {
      {"off is exactly 1", both, ReplayGain::Off, 6.0, 1.0, false},
      {"off never limits", noPeak, ReplayGain::Off, 6.0, 1.0, false},
      {"track", both, ReplayGain::Track, 0, std::pow(10.0, -6.02 / 20), false},
      {"album", both, ReplayGain::Album, 0, std::pow(10.0, -3.0 / 20), false},
      {"album falls back to track", trackOnly, ReplayGain::Album, 0, std::pow(10.0, -6.02 / 20), false},
      {"limited by the peak", loud, ReplayGain::Track, 0, 1 / 0.6, false},
      {"no peak: raised, through the limiter", noPeak, ReplayGain::Track, 0, std::pow(10.0, 6.0 / 20), true},
      {"no peak, lowered: nothing to limit", noPeakCut, ReplayGain::Track, 0, 0.5011872336272722, false},
      {"untagged takes the pre-amp", V{}, ReplayGain::Track, -6.0, std::pow(10.0, -6.0 / 20), false},
      {"untagged, raised by the pre-amp", V{}, ReplayGain::Album, 3.0, std::pow(10.0, 3.0 / 20), true},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(ReplayGain::Scale(c.v, c.mode, c.preamp), c.scale, 1e-12) << c.what;
    EXPECT_EQ(ReplayGain::NeedsLimiter(c.v, c.mode, c.preamp), c.limiter) << c.what;
  }
  EXPECT_EQ(ReplayGain::ParseNumber("  -6.02 dB"), -6.02);
  EXPECT_EQ(ReplayGain::ParseNumber("+.5"), 0.5);
  EXPECT_FALSE(ReplayGain::ParseNumber("dB").has_value());
}

TEST(ReplayGainScale, ScalesTheSoundBeforeItsEffectsWithoutClipping) {
  AudioLibrary::Library lib;
  lib.Init(0, 44100);
  const QString wav = audiotest::Fixture("stereo44.wav");
  const AudioLibrary::Handle plain = lib.StreamCreateFile(wav);
  const std::vector<std::int16_t> reference = audiotest::RenderAll(lib, plain);
  lib.StreamFree(plain);

  struct Case {
    double db, peak;
  } cases[] = {{-6.02, 0.5}, {12.0, 0.6}};
  for (const Case& c : cases) {
    const double scale = ReplayGain::Scale({c.db, c.peak, {}, {}}, ReplayGain::Track);
    const AudioLibrary::Handle h = lib.StreamCreateFile(wav);
    ASSERT_TRUE(lib.ChannelSetGain(h, float(scale)));
    const std::vector<std::int16_t> out = audiotest::RenderAll(lib, h);
    lib.StreamFree(h);
    ASSERT_EQ(out.size(), reference.size());
    const double db = 20 * std::log10(audiotest::Rms(out, 0) / audiotest::Rms(reference, 0));
    EXPECT_NEAR(db, 20 * std::log10(scale), 0.1) << c.db;
    if (c.db < 0) {
      EXPECT_NEAR(db, -6.02, 0.1);  // the RMS halves
    }
    // The fixture peaks at about 0.5: raised to 1/0.6 of that, nothing reaches full scale.
    const auto [lo, hi] = std::minmax_element(out.begin(), out.end());
    EXPECT_LT(*hi, 32767);
    EXPECT_GT(*lo, -32768);
  }
  // A scale of 1 is the sound exactly as decoded.
  const AudioLibrary::Handle same = lib.StreamCreateFile(wav);
  lib.ChannelSetGain(same, 1.0f);
  EXPECT_EQ(audiotest::RenderAll(lib, same), reference);
  lib.StreamFree(same);
  lib.Free();
}

// A song raised by its gain whose tags give no peak: a quiet one gets the whole gain, a loud one
// is held below full scale by the limiter.
TEST(ReplayGainScale, RaisedSongWithoutAPeakGetsItsGainAndNeverClips) {
  ASSERT_TRUE(PluginHost::Load(QStringLiteral(SV_PLUGIN_DIR "/flac.dll")) != 0);
  QTemporaryDir dir;
  AudioSession session;
  AudioLibrary::Library& lib = session.Library();
  session.GainMode = ReplayGain::Track;
  struct Case {
    double sineDb, outPeakDb;  // the sine's peak in dBFS, and the output's
  } cases[] = {{-30.0, -15.0}, {-6.0, 20 * std::log10(0.977)}};
  for (const Case& c : cases) {
    const QString path = dir.filePath(QStringLiteral("sine%1.flac").arg(-c.sineDb));
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    SNDFILE* f = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    std::vector<float> sine(44100);
    for (std::size_t i = 0; i < sine.size(); ++i)
      sine[i] =
          float(std::pow(10.0, c.sineDb / 20) * std::sin(2 * std::numbers::pi * 1000.0 * double(i) / 44100));
    sf_writef_float(f, sine.data(), sf_count_t(sine.size()));
    sf_close(f);
    {
      TagLib::FLAC::File file(path.toLocal8Bit().constData());
      file.xiphComment(true)->addField("REPLAYGAIN_TRACK_GAIN", "+15.00 dB");
      ASSERT_TRUE(file.save());
    }
    ASSERT_TRUE(lib.Init(0, 44100));
    const AudioLibrary::Handle h = lib.StreamCreateFile(path);
    ASSERT_NE(h, 0u);
    ModBass::ApplyReplayGain(session, h, path);
    const std::vector<std::int16_t> out = audiotest::RenderAll(lib, h);
    lib.StreamFree(h);
    lib.Free();
    ASSERT_FALSE(out.empty());
    const auto [lo, hi] = std::minmax_element(out.begin(), out.end());
    const double peak = std::max(-double(*lo), double(*hi)) / 32768.0;
    EXPECT_NEAR(20 * std::log10(peak), c.outPeakDb, 0.1) << c.sineDb;
    EXPECT_LT(*hi, 32767) << c.sineDb;
    EXPECT_GT(*lo, -32767) << c.sineDb;
  }
}
