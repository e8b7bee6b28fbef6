// The MPEG length found without libmpg123's scan against the scan itself, on clean files and on
// files that the quick count must not be trusted with.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "AudioTestSupport.h"
#include "audio/Mpg123Decoder.h"

namespace {

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

DecoderPtr OpenWith(const QString& path, bool quick) {
  const QByteArray all = ReadAll(path);
  return Mpg123Decoder::Open(path, all.left(1 << 17), all.size(), quick);
}

std::int64_t DecodedFrames(IDecoder& d) {
  std::vector<float> buf(2 * 4096);
  std::int64_t total = 0;
  for (int got; (got = d.Read(buf.data(), 4096)) > 0;) total += got;
  return total;
}

TEST(Mpg123Length, QuickCountAgreesWithTheScanAndTheDecode) {
  QTemporaryDir dir;
  std::vector<QString> files;
  for (const char* name :
       {"audio/cbr.mp3", "audio/vbr.mp3", "audio/mono48.mp3", "audio/stereo44.mp2", "audio/plain22.mp3",
        "info/v23.mp3", "info/v1.mp3", "info/v24.mp3", "info/ape.mp3"})
    files.push_back(QStringLiteral(SV_TEST_DATA "/") + name);
  // Cut inside a frame, cut with the closing tag gone, trailing junk, and one frame too many for
  // an info frame's count (two files joined): each must come out as the scan counts it.
  const QByteArray cbr = ReadAll(files[0]), plain = ReadAll(files[4]), v23 = ReadAll(files[5]);
  const QByteArray plainAudio = plain.left(plain.size() - 128);
  const struct {
    const char* name;
    QByteArray data;
  } variants[] = {
      {"half-cbr.mp3", cbr.left(cbr.size() / 2)},
      {"half-plain.mp3", plain.left(plain.size() / 2)},
      {"no-tag.mp3", plainAudio},
      {"junk.mp3", v23 + QByteArray("\x01\x02\x03", 3)},
      {"joined.mp3", cbr + cbr.mid(cbr.indexOf(QByteArray("\xFF\xFB", 2), 1000), 2000)},
      {"plain-then-tag-then-frames.mp3", plain + plainAudio.left(500)},
  };
  for (const auto& v : variants) {
    const QString path = dir.filePath(v.name);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(v.data);
    files.push_back(path);
  }
  // The encoder's info frame of cbr.mp3 (MPEG-1 stereo: the word 32 bytes into the frame body,
  // then flags 0xF: frames, bytes, table, quality), rewritten the ways encoders write it: each is
  // counted from the frame alone, and must come out as libmpg123 reads that frame.
  const qsizetype word = cbr.indexOf("Info");
  ASSERT_GT(word, 0);
  const qsizetype encoder = word + 8 + 4 + 4 + 100 + 4;
  auto withInfo = [&](auto edit) {
    QByteArray d = cbr;
    edit(d);
    return d;
  };
  auto withGaps = [&](int delay, int padding) {
    return withInfo([=](QByteArray& d) {
      d[encoder + 21] = char(delay >> 4);
      d[encoder + 22] = char(((delay & 0xF) << 4) | (padding >> 8));
      d[encoder + 23] = char(padding & 0xFF);
    });
  };
  const struct {
    const char* name;
    QByteArray data;
  } infoFrames[] = {
      {"no-gaps.mp3", withGaps(0, 0)},
      {"padding-inside-decoder-delay.mp3", withGaps(576, 529)},
      {"padding-past-decoder-delay.mp3", withGaps(576, 530)},
      {"shared-nibble.mp3", withGaps(0x451, 0x123)},
      {"long-gaps.mp3", withGaps(3000, 4000)},
      {"xing-word.mp3", withInfo([&](QByteArray& d) { d.replace(word, 4, "Xing"); })},
      {"no-encoder-part.mp3", withInfo([&](QByteArray& d) { d[encoder] = 0; })},
  };
  const size_t quickFrom = files.size();
  for (const auto& v : infoFrames) {
    const QString path = dir.filePath(v.name);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(v.data);
    files.push_back(path);
  }
  // Left to libmpg123: no frame count in the flags, and a stray word before the frame's zeros.
  for (const auto& [name, data] :
       {std::pair{"no-count.mp3", withInfo([&](QByteArray& d) { d[word + 7] = char(d[word + 7] & ~1); })},
        std::pair{"not-at-its-place.mp3", withInfo([&](QByteArray& d) { d[word - 3] = 1; })}}) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    files.push_back(f.fileName());
  }
  for (size_t i = 0; i < files.size(); ++i) {
    const QString& path = files[i];
    SCOPED_TRACE(path.toStdString());
    DecoderPtr quick = OpenWith(path, true);
    DecoderPtr scanned = OpenWith(path, false);
    ASSERT_TRUE(scanned);
    ASSERT_TRUE(quick);
    EXPECT_EQ(quick->LengthFrames(), scanned->LengthFrames());
    EXPECT_EQ(quick->SampleRate(), scanned->SampleRate());
    EXPECT_EQ(quick->Channels(), scanned->Channels());
    EXPECT_EQ(DecodedFrames(*quick), scanned->LengthFrames());
    const QByteArray all = ReadAll(path);
    const std::int64_t counted = Mpg123Decoder::QuickLength(path, all.left(1 << 17), all.size());
    if (i >= quickFrom && i < quickFrom + std::size(infoFrames)) {
      EXPECT_EQ(counted, scanned->LengthFrames()) << "counted from the info frame";
    } else if (i >= quickFrom) {
      EXPECT_EQ(counted, -1) << "left to libmpg123";
    } else if (counted >= 0) {
      EXPECT_EQ(counted, scanned->LengthFrames());
    }
  }
  // Each clean encoder file is counted from its info frame too.
  for (const char* name : {"audio/cbr.mp3", "audio/vbr.mp3", "audio/mono48.mp3"}) {
    const QByteArray all = ReadAll(QStringLiteral(SV_TEST_DATA "/") + name);
    EXPECT_GT(
        Mpg123Decoder::QuickLength(QStringLiteral(SV_TEST_DATA "/") + name, all.left(1 << 17), all.size()), 0)
        << name;
  }
  // 22 frames of 576 samples, as mpg123 -w writes them; the closing ID3v1 tag adds none.
  EXPECT_EQ(OpenWith(files[4], true)->LengthFrames(), 12672);
}

// Opened late, the decoder still seeks to the sample: the same frames as a decode from the start.
TEST(Mpg123Length, LateOpenedDecoderSeeksExactly) {
  DecoderPtr whole = OpenWith(QStringLiteral(SV_TEST_DATA "/audio/plain22.mp3"), true);
  DecoderPtr seeked = OpenWith(QStringLiteral(SV_TEST_DATA "/audio/plain22.mp3"), true);
  ASSERT_TRUE(whole && seeked);
  std::vector<float> all(std::size_t(whole->LengthFrames()));
  ASSERT_EQ(whole->Read(all.data(), int(all.size())), int(all.size()));
  ASSERT_TRUE(seeked->Seek(5000));
  std::vector<float> tail(all.size() - 5000);
  ASSERT_EQ(seeked->Read(tail.data(), int(tail.size())), int(tail.size()));
  EXPECT_EQ(std::vector<float>(all.begin() + 5000, all.end()), tail);
}

}  // namespace

// Long files (past what the content test reads) built frame by frame: MPEG-1 layer III, 44.1 kHz
// stereo, silent frames. Their length comes from the first frame, the end and a few samples of the
// frames between; whatever they are made of, it must be what libmpg123's scan of the file gives.
class LongMpegFile {
 public:
  // One frame at `kbps` (128 or 160); padded as the standard spreads it, or never.
  void Add(int kbps, int count = 1) {
    for (int i = 0; i < count; ++i) {
      m_rest[kbps] += (144 * kbps * 1000) % 44100;
      const bool pad = m_padding && m_rest[kbps] >= 44100;
      if (pad) m_rest[kbps] -= 44100;
      m_data += Frame(kbps, pad);
    }
  }
  void NeverPad() { m_padding = false; }
  QByteArray& Data() { return m_data; }

  static QByteArray Frame(int kbps, bool pad) {
    QByteArray f(144 * kbps * 1000 / 44100 + (pad ? 1 : 0), '\0');
    f[0] = char(0xFF), f[1] = char(0xFB), f[2] = char(((kbps == 128 ? 9 : 10) << 4) | (pad ? 2 : 0));
    return f;
  }
  // A 128 kbps frame whose body holds `word` then the big-endian numbers, `at` bytes in.
  static QByteArray InfoFrame(int at, const char* word, const std::vector<std::pair<int, quint32>>& numbers) {
    QByteArray f = Frame(128, false);
    std::memcpy(f.data() + at, word, 4);
    for (const auto& [offset, value] : numbers)
      for (int i = 0; i < 4; ++i) f[at + offset + i] = char((value >> (24 - 8 * i)) & 0xFF);
    return f;
  }

 private:
  QByteArray m_data;
  std::map<int, int> m_rest;
  bool m_padding = true;
};

TEST(Mpg123Length, LongFilesAreCountedAsTheScanCountsThem) {
  constexpr int kFrames = 3000;  // about 1.2 MB
  auto cbr = [](int frames) {
    LongMpegFile f;
    f.Add(128, frames);
    return f.Data();
  };
  const QByteArray plain = cbr(kFrames);
  QByteArray apeTag("APETAGEX", 8);
  apeTag += QByteArray(24, '\0');
  apeTag[12] = 32;  // the tag's size: the footer alone
  QByteArray id3v1("TAG", 3);
  id3v1 += QByteArray(125, ' ');
  LongMpegFile vbr;
  vbr.Add(128, 1000);
  vbr.Add(160, 1000);
  vbr.Add(128, 1000);
  LongMpegFile unpadded;
  unpadded.NeverPad();
  unpadded.Add(128, kFrames);
  // An info frame as ffmpeg writes it without the encoder's part: "Info" after the 32 bytes of
  // side information, flags 3 (frames, bytes), the frames after it and the bytes with it.
  const QByteArray xing =
      LongMpegFile::InfoFrame(36, "Info", {{4, 3}, {8, kFrames}, {12, 417 + plain.size()}});
  const QByteArray vbri = LongMpegFile::InfoFrame(36, "VBRI", {{10, 417 + plain.size()}, {14, kFrames}});
  const struct {
    const char* name;
    QByteArray data;
    bool exact;
  } cases[] = {
      {"cbr.mp3", plain, true},
      {"cbr-ape-id3v1.mp3", plain + apeTag + id3v1, true},
      {"cbr-cut-last-frame.mp3", plain.left(plain.size() - 100), true},
      {"cbr-junk-at-the-end.mp3", plain + QByteArray(300, '\x55'), true},
      {"vbr-without-header.mp3", vbr.Data(), true},
      {"xing.mp3", xing + plain, true},
      {"xing-cut.mp3", xing + plain.left(plain.size() / 2), true},
      {"xing-joined.mp3", xing + plain + cbr(10), true},
      {"vbri.mp3", vbri + plain, true},
      {"vbri-cut.mp3", vbri + plain.left(plain.size() / 2), true},
      // No padding where the standard puts it: counted from the bytes, off by at most one frame
      // in a frame's length in bytes.
      {"cbr-never-padded.mp3", unpadded.Data(), false},
  };
  QTemporaryDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(c.name);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.data);
    f.close();
    DecoderPtr quick = OpenWith(path, true);
    DecoderPtr scanned = OpenWith(path, false);
    ASSERT_TRUE(quick && scanned);
    const std::int64_t counted = Mpg123Decoder::QuickLength(path, c.data.left(1 << 15), c.data.size());
    if (c.exact) {
      EXPECT_EQ(quick->LengthFrames(), scanned->LengthFrames());
      if (counted >= 0) {
        EXPECT_EQ(counted, scanned->LengthFrames());
      }
    } else {
      EXPECT_NE(quick->LengthFrames(), scanned->LengthFrames()) << "the case shows the estimate";
      EXPECT_LE(std::abs(quick->LengthFrames() - scanned->LengthFrames()), scanned->LengthFrames() / 417);
    }
    EXPECT_EQ(quick->SampleRate(), scanned->SampleRate());
    EXPECT_EQ(quick->Channels(), scanned->Channels());
  }
}
