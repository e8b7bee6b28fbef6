// Album art: the folder search, the ID3v2 picture frame walker, the TagLib fallback and drawing.

#include <gtest/gtest.h>
#include <taglib/apetag.h>
#include <taglib/mpegfile.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "info/modAlbumArt.h"

namespace {

using modAlbumArt::ParseId3v2Picture;
const QString kData = QStringLiteral(SV_TEST_DATA "/");

QByteArray Bytes(std::initializer_list<int> v) {
  QByteArray b;
  for (int x : v) b.append(char(x));
  return b;
}
QByteArray Be32(quint32 n) { return Bytes({int(n >> 24), int(n >> 16), int(n >> 8), int(n)}); }
QByteArray SyncSafe(quint32 n) {
  return Bytes({int((n >> 21) & 0x7F), int((n >> 14) & 0x7F), int((n >> 7) & 0x7F), int(n & 0x7F)});
}
QByteArray Frame(int version, const char* id, const QByteArray& data,
                 const QByteArray& flags = QByteArray(2, 0)) {
  if (version == 2) {
    const int n = int(data.size());
    return QByteArray(id, 3) + Bytes({n >> 16, n >> 8, n}) + data;
  }
  return QByteArray(id, 4) + (version == 3 ? Be32(quint32(data.size())) : SyncSafe(quint32(data.size()))) +
         flags + data;
}
QByteArray Tag(int version, const QByteArray& body, int flags = 0, int sizeAdjust = 0) {
  return QByteArray("ID3") + char(version) + char(0) + char(flags) +
         SyncSafe(quint32(body.size() + sizeAdjust)) + body;
}
QByteArray B(const char* bytes, int n) { return QByteArray(bytes, n); }
// Unsynchronisation as a tag writer applies it: a 00 after every FF.
QByteArray Unsynchronised(const QByteArray& b) {
  QByteArray out;
  for (char c : b) {
    out.append(c);
    if (quint8(c) == 0xFF) out.append('\0');
  }
  return out;
}

const QByteArray kPic = B("\x89PNG\xFF\x00\xFF\xE0pic", 10);

struct FrameCase {
  const char* name;
  QByteArray file;
  bool found;
  QByteArray picture;
  QString mime;
};

TEST(Id3Picture, FrameWalkerCases) {
  const QByteArray apic0 = B("\0image/png\0\x03\0", 13) + kPic;
  QByteArray apic4Dli = B("\x03image/jpeg\0\x03", 13) + B("desc\0", 5) + kPic;
  QByteArray unsynced = apic4Dli;
  unsynced.replace(B("\xFF\x00", 2), B("\xFF\x00\x00", 3)).replace(B("\xFF\xE0", 2), B("\xFF\x00\xE0", 3));
  const QByteArray dli = SyncSafe(quint32(apic4Dli.size())) + unsynced;

  // 00 00 03 00 read as a length indicator announces 384 bytes: the 2.4 frame is taken with the
  // indicator only when its bytes, FF 00 read as FF, come to exactly that length.
  const QByteArray lenLike = B("\0\0\x03\0", 4) + B("\0image/png\0\x03\0", 13);
  const QByteArray fits = lenLike + QByteArray(369, 'x') + B("\xFF\0y", 3);
  const QByteArray oneOver = lenLike + QByteArray(371, 'x') + B("\xFF\0", 2);

  const FrameCase cases[] = {
      {"2.3, empty Latin-1 description", Tag(3, Frame(3, "APIC", apic0)), true, kPic, "image/png"},
      // 00 00 01 00 is 256 bytes in 2.3 and 128 in 2.4: the walk must land on the APIC after it.
      {"2.3 plain size", Tag(3, Frame(3, "TIT2", QByteArray(256, 'x')) + Frame(3, "APIC", apic0)), true, kPic,
       "image/png"},
      {"2.4 sync-safe size", Tag(4, Frame(4, "TIT2", QByteArray(128, 'x')) + Frame(4, "APIC", apic0)), true,
       kPic, "image/png"},
      {"2.2 PIC", Tag(2, Frame(2, "TT2", "ab") + Frame(2, "PIC", B("\0JPG\x03\0", 6) + kPic)), true, kPic,
       "image/jpeg"},
      {"UTF-16 description",
       Tag(3, Frame(3, "APIC",
                    B("\x01image/png\0\x03\xFF\xFE"
                      "a\0b\0\0\0",
                      20) +
                        kPic)),
       true, kPic, "image/png"},
      {"UTF-8 description",
       Tag(3, Frame(3, "APIC",
                    B("\x03image/png\0\x03"
                      "d\0",
                      14) +
                        kPic)),
       true, kPic, "image/png"},
      {"2.4 data-length indicator and unsynchronisation", Tag(4, Frame(4, "APIC", dli, B("\0\x03", 2))), true,
       kPic, "image/jpeg"},
      // The footer flag adds ten bytes to the tag: the frame that runs into them is whole.
      {"2.4 footer", Tag(4, Frame(4, "APIC", apic0), 0x10, -10) + B("\0\0\0\0\0\0\0\0\0\0", 10), true, kPic,
       "image/png"},
      {"2.4 length indicator that fits", Tag(4, Frame(4, "APIC", fits)), true,
       QByteArray(369, 'x') + B("\xFFy", 2), "image/png"},
      {"2.4 length indicator one byte off: plain layout", Tag(4, Frame(4, "APIC", oneOver)), true,
       oneOver.mid(4), ""},
      // An extended header comes before the first frame: 2.3 counts its size without the four
      // size bytes (this one carries a CRC), 2.4 with them.
      {"2.3 extended header",
       Tag(3, B("\0\0\0\x0A\x80\0\0\0\0\0\x12\x34\x56\x78", 14) + Frame(3, "APIC", apic0), 0x40), true, kPic,
       "image/png"},
      {"2.4 extended header", Tag(4, B("\0\0\0\x06\x01\0", 6) + Frame(4, "APIC", apic0), 0x40), true, kPic,
       "image/png"},
      // 2.3 unsynchronises the whole tag, frame headers included; frame sizes count the bytes
      // before it.
      {"2.3 whole-tag unsynchronisation",
       Tag(3, Unsynchronised(Frame(3, "TIT2", B("\0\xFF\xFF", 3)) + Frame(3, "APIC", apic0)), 0x80), true,
       kPic, "image/png"},
      {"2.3 unsynchronisation and extended header",
       Tag(3, Unsynchronised(B("\0\0\0\x06\0\0\0\0\0\0", 10) + Frame(3, "APIC", apic0)), 0xC0), true, kPic,
       "image/png"},
      // 2.4 marks it frame by frame, or for every frame in the tag's header; sizes count the bytes
      // as stored.
      {"2.4 frame unsynchronisation",
       Tag(4, Frame(4, "TIT2", B("\0\xFF\0", 3)) + Frame(4, "APIC", Unsynchronised(apic0), B("\0\x02", 2))),
       true, kPic, "image/png"},
      {"2.4 unsynchronisation of every frame",
       Tag(4, Frame(4, "APIC", Unsynchronised(apic0)) + QByteArray(8, 0), 0x80), true, kPic, "image/png"},
      {"2.4 extended header larger than the tag",
       Tag(4, B("\0\0\x7F\0\x01\0", 6) + Frame(4, "APIC", apic0), 0x40),
       false,
       {},
       {}},
      {"no tag", QByteArray("RIFF....WAVEfmt ") + apic0, false, {}, {}},
      {"padding only", Tag(3, Frame(3, "TIT2", "x") + QByteArray(300, 0)), false, {}, {}},
      {"frame larger than the tag",
       Tag(3, Frame(3, "APIC", apic0).left(4) + Be32(100000) + B("\0\0", 2) + apic0),
       false,
       {},
       {}},
      {"no terminator after the MIME type", Tag(3, Frame(3, "APIC", B("\0image/png", 10))), false, {}, {}},
      {"odd-length UTF-16 description",
       Tag(3, Frame(3, "APIC",
                    B("\x01image/png\0\x03\xFF\xFE"
                      "a\0\0",
                      17) +
                        "XYZW")),
       false,
       {},
       {}},
      {"encoding 0xFF", Tag(3, Frame(3, "APIC", B("\xFFimage/png\0\x03\0", 13) + kPic)), false, {}, {}},
      {"empty frame", Tag(3, Frame(3, "APIC", {}) + QByteArray(20, 0)), false, {}, {}},
  };
  for (const FrameCase& c : cases) {
    const auto pic = ParseId3v2Picture(c.file);
    EXPECT_EQ(pic.has_value(), c.found) << c.name;
    if (!pic || !c.found) continue;
    EXPECT_EQ(pic->data, c.picture) << c.name;
    EXPECT_EQ(pic->mime.toStdString(), c.mime.toStdString()) << c.name;
  }
}

TEST(Id3Picture, FixturesAndAHugeTagSizeInASmallFile) {
  const struct {
    const char* file;
    const char* mime;
    QSize size;
  } cases[] = {
      {"info/v23.mp3", "image/png", {300, 200}},    // encoding 0
      {"info/apic1.mp3", "image/png", {300, 200}},  // encoding 1
      {"info/v24.mp3", "image/jpeg", {16, 16}},     // encoding 3, length indicator, unsynchronised
  };
  for (const auto& c : cases) {
    const auto pic = modAlbumArt::ReadEmbeddedPicture(kData + c.file);
    ASSERT_TRUE(pic.has_value()) << c.file;
    EXPECT_EQ(pic->mime.toStdString(), c.mime) << c.file;
    EXPECT_EQ(modAlbumArt::PictureSize(pic->data), c.size) << c.file;
  }

  QTemporaryDir dir;
  QFile f(dir.filePath("huge.mp3"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(B("ID3\x03\0\0\x7F\x7F\x7F\x7F", 10) + QByteArray(1014, 0));
  f.close();
  EXPECT_FALSE(modAlbumArt::ReadEmbeddedPicture(f.fileName()).has_value());
  EXPECT_FALSE(modAlbumArt::ReadEmbeddedPicture(dir.filePath("missing.mp3")).has_value());
}

TEST(AlbumArtFolder, WordsInOrderWholeNamesAndNoSubFolders) {
  QTemporaryDir dir;
  auto touch = [&](const QString& name) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  };
  const QString song = dir.filePath("song.mp3");
  touch("song.mp3");
  touch("cover.jpg.bak");
  ASSERT_TRUE(QDir(dir.path()).mkdir("Cover.jpg"));
  EXPECT_EQ(modAlbumArt::FindFolderPicture(song), QString());
  touch("back.jpg");
  EXPECT_EQ(modAlbumArt::FindFolderPicture(song), dir.filePath("back.jpg"));
  touch("AlbumArtSmall.JPG");
  EXPECT_EQ(modAlbumArt::FindFolderPicture(song), dir.filePath("AlbumArtSmall.JPG"));
  touch("front.png");
  EXPECT_EQ(modAlbumArt::FindFolderPicture(song), dir.filePath("front.png"));
  touch("MyCover.Jpeg");
  EXPECT_EQ(modAlbumArt::FindFolderPicture(song), dir.filePath("MyCover.Jpeg"));
  EXPECT_EQ(modAlbumArt::FindAlbumArt(song).source, modAlbumArt::AlbumArt::Source::Folder);
}

TEST(AlbumArtFind, TagLibPicturesOfOtherFormatsAndNothingAtAll) {
  QTemporaryDir dir;
  for (const char* name : {"tags.flac", "tags.m4a"}) {
    const QString copy = dir.filePath(name);
    ASSERT_TRUE(QFile::copy(kData + "info/" + name, copy));
    const modAlbumArt::AlbumArt art = modAlbumArt::FindAlbumArt(copy);
    ASSERT_EQ(art.source, modAlbumArt::AlbumArt::Source::Embedded) << name;
    EXPECT_EQ(modAlbumArt::PictureSize(art.embedded.data), QSize(300, 200)) << name;
  }
  // An APE cover item: "name" NUL picture, its type taken from the bytes.
  const QString ape = dir.filePath("ape.mp3");
  ASSERT_TRUE(QFile::copy(kData + "info/ape.mp3", ape));
  QFile png(kData + "info/pic300x200.png");
  ASSERT_TRUE(png.open(QIODevice::ReadOnly));
  const QByteArray pngBytes = png.readAll();
  {
    TagLib::MPEG::File f(QFile::encodeName(ape).constData());
    TagLib::ByteVector item("c.png", 6);
    item.append(TagLib::ByteVector(pngBytes.constData(), uint(pngBytes.size())));
    f.APETag(true)->setData("COVER ART (FRONT)", item);
    ASSERT_TRUE(f.save(TagLib::MPEG::File::APE, TagLib::File::StripNone));
  }
  const modAlbumArt::AlbumArt apeArt = modAlbumArt::FindAlbumArt(ape);
  ASSERT_EQ(apeArt.source, modAlbumArt::AlbumArt::Source::Embedded);
  EXPECT_EQ(apeArt.embedded.data, pngBytes);
  EXPECT_EQ(apeArt.embedded.mime.toStdString(), "image/png");

  QImage area(120, 120, QImage::Format_RGB32);
  area.fill(Qt::white);
  EXPECT_EQ(modAlbumArt::ShowAlbumArt(kData + "audio/cbr.mp3", area).source,
            modAlbumArt::AlbumArt::Source::None);
  EXPECT_EQ(area.pixel(60, 60), qRgb(0, 0, 0));  // cleared
}

TEST(AlbumArtDraw, KeepAspectGeometryRoundsHalvesToEven) {
  const struct {
    int iw, ih, w, h;
    QRect r;
  } cases[] = {
      {300, 200, 120, 120, {0, 20, 120, 80}},
      {200, 300, 120, 120, {20, 0, 80, 120}},
      {50, 50, 120, 120, {0, 0, 120, 120}},
      {240, 90, 120, 120, {0, 38, 120, 45}},  // y 37.5
      {240, 94, 120, 120, {0, 36, 120, 47}},  // y 36.5
      {0, 10, 120, 120, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(modAlbumArt::KeepAspectRect(c.iw, c.ih, c.w, c.h), c.r) << c.iw << "x" << c.ih;
}

TEST(AlbumArtDraw, DrawsIntoTheAreaAndRefusesHugePictures) {
  const QString png = kData + "info/pic300x200.png";
  QImage area(120, 120, QImage::Format_RGB32);
  area.fill(Qt::black);
  ASSERT_TRUE(modAlbumArt::DrawPicture(area, png, 0, 0, modAlbumArt::Fit::KeepAspect));
  auto isBlue = [&](int x, int y) { return qBlue(area.pixel(x, y)) > 240 && qRed(area.pixel(x, y)) < 10; };
  EXPECT_EQ(area.pixel(60, 10), qRgb(0, 0, 0));
  EXPECT_TRUE(isBlue(60, 21));
  EXPECT_TRUE(isBlue(60, 98));
  EXPECT_EQ(area.pixel(60, 110), qRgb(0, 0, 0));

  area.fill(Qt::black);
  QFile f(png);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  ASSERT_TRUE(modAlbumArt::DrawPicture(area, bytes, 0, 0, modAlbumArt::Fit::Stretch));
  EXPECT_TRUE(isBlue(60, 2));
  EXPECT_TRUE(isBlue(1, 118));

  // A PNG whose header claims 20000 x 20000 pixels: never decoded.
  QByteArray huge = bytes;
  const qsizetype ihdr = huge.indexOf("IHDR");
  huge.replace(ihdr + 4, 8, Be32(20000) + Be32(20000));
  const quint32 crc = [](const QByteArray& d) {
    quint32 c = 0xFFFFFFFF;
    for (char ch : d) {
      c ^= quint8(ch);
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320 & (0 - (c & 1)));
    }
    return ~c;
  }(huge.mid(ihdr, 17));
  huge.replace(ihdr + 17, 4, Be32(crc));
  EXPECT_EQ(modAlbumArt::PictureSize(huge), QSize(20000, 20000));
  area.fill(Qt::black);
  EXPECT_FALSE(modAlbumArt::DrawPicture(area, huge, 0, 0, modAlbumArt::Fit::KeepAspect));
  EXPECT_EQ(area.pixel(60, 60), qRgb(0, 0, 0));
  EXPECT_FALSE(modAlbumArt::DrawPicture(area, QByteArray("not a picture"), 0, 0, modAlbumArt::Fit::Stretch));
}

}  // namespace
