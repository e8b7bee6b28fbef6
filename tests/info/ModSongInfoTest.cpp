// Song details from a stream, and the texts a playlist row builds from them.

#include <gtest/gtest.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>

#include "audio/AudioLibrary.h"
#include "audio/ModBass.h"
#include "info/ModSongInfo.h"

namespace {

const QString kData = QStringLiteral(SV_TEST_DATA "/");

class SongInfoFiles : public ::testing::Test {
 protected:
  AudioLibrary::Library lib;
  void SetUp() override { ASSERT_TRUE(lib.Init(0, 44100)); }
  clsItem Read(const QString& path) {
    const AudioLibrary::Handle h = ModBass::OpenStream(lib, path);
    EXPECT_NE(h, 0u) << qPrintable(path);
    clsItem r = ModSongInfo::ReadSongInfo(lib, h, path, tagCase);
    lib.StreamFree(h);
    return r;
  }
  // As Setting.ini's KeepTagCase asks by default: the tags' own capitals.
  ModSongInfo::TagCase tagCase = ModSongInfo::TagCase::AsTagged;
};

TagLib::String T(const char* utf8) { return TagLib::String(utf8, TagLib::String::UTF8); }

// A copy of the tagged MP3 with these ID3v2 texts.
QString TaggedCopy(const QTemporaryDir& dir, const char* name, const char* album, const char* artist,
                   const char* title, const char* track = "") {
  const QString path = dir.filePath(QString::fromUtf8(name));
  EXPECT_TRUE(QFile::copy(kData + "info/v23.mp3", path));
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  TagLib::MPEG::File f(QFile::encodeName(path).constData());
  TagLib::ID3v2::Tag* tag = f.ID3v2Tag(true);
  tag->setAlbum(T(album));
  tag->setArtist(T(artist));
  tag->setTitle(T(title));
  tag->setTrack(QString::fromUtf8(track).toUInt());
  EXPECT_TRUE(f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers));
  return path;
}

TEST_F(SongInfoFiles, TagFieldsFromTheFirstBlockWithText) {
  tagCase = ModSongInfo::TagCase::Capitalised;  // the capitals of the tag format
  const struct {
    const char* file;
    const char* album;
    const char* artist;
    const char* title;
    const char* track;
    const char* year;
    const char* genre;
    const char* fullTitle;
  } cases[] = {
      // No album: the album artist, unchanged; the title gets its capitals.
      {"info/v23.mp3", "Various", "Some Artist", "Hello World", "07", "2004", "Rock",
       "Some Artist - Various (2004) 07.Hello World"},
      // Only ID3v1: every typed block gives nothing, the any-block read gives the fields.
      {"info/v1.mp3", "V1 Album", "V1 Artist", "Only V1", "05", "1999", "Rock",
       "V1 Artist - V1 Album (1999) 05.Only V1"},
      {"info/ape.mp3", "Ape Album", "Ape Artist", "Ape Title", "02", "2001", "",
       "Ape Artist - Ape Album (2001) 02.Ape Title"},
      // No tag text at all: the file name is the title.
      {"audio/cbr.mp3", "", "", "cbr", "", "", "", "cbr"},
  };
  for (const auto& c : cases) {
    const clsItem r = Read(kData + c.file);
    EXPECT_EQ(r.Album.toStdString(), c.album) << c.file;
    EXPECT_EQ(r.Artist.toStdString(), c.artist) << c.file;
    EXPECT_EQ(r.Title.toStdString(), c.title) << c.file;
    EXPECT_EQ(r.Track.toStdString(), c.track) << c.file;
    EXPECT_EQ(r.Year.toStdString(), c.year) << c.file;
    EXPECT_EQ(r.Genre.toStdString(), c.genre) << c.file;
    EXPECT_EQ(r.FullTitle.toStdString(), c.fullTitle) << c.file;
    EXPECT_EQ(r.FileType.toStdString(), "MP3") << c.file;
  }
}

TEST_F(SongInfoFiles, NamesKeepTheTagsCapitalsUnlessTheOptionIsOff) {
  QTemporaryDir dir;
  const struct {
    const char* text;
    const char* capitalised;  // the option off: first letters, mixed-case words as they are
  } cases[] = {
      {"Shoot the Moon", "Shoot The Moon"},
      {"iPod mix: U2 vs. R.E.M.", "iPod Mix: U2 Vs. R.E.M."},
      {"the xx", "The Xx"},
      {"連續音 flac", "連續音 Flac"},
      {"McCartney and the DJ's mIxEd mix", "McCartney And The DJ's mIxEd Mix"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const QString path =
        TaggedCopy(dir, QByteArray::number(++n).append(".mp3").constData(), c.text, c.text, c.text);
    for (int keep : {1, 0}) {
      tagCase = ModSongInfo::TagCaseFor(keep);
      const std::string want = keep ? c.text : c.capitalised;
      clsItem drawn;  // the row's first drawing reads the file's blocks itself
      drawn.File = path;
      ModSongInfo::LazyRead(drawn, tagCase);
      for (const clsItem& r : {Read(path), drawn}) {
        EXPECT_EQ(r.Album.toStdString(), want) << c.text << " keep " << keep;
        EXPECT_EQ(r.Artist.toStdString(), want) << c.text << " keep " << keep;
        EXPECT_EQ(r.Title.toStdString(), want) << c.text << " keep " << keep;
      }
    }
  }
}

TEST_F(SongInfoFiles, AValueHoldingTheSeparatorStaysInItsField) {
  QTemporaryDir dir;
  const QString path = TaggedCopy(dir, "sep.mp3", "A~*B", "art", "t~*i~*t", "3");
  for (int keep : {1, 0}) {
    tagCase = ModSongInfo::TagCaseFor(keep);
    clsItem drawn;
    drawn.File = path;
    ModSongInfo::LazyRead(drawn, tagCase);
    for (const clsItem& r : {Read(path), drawn}) {
      EXPECT_EQ(r.Album.toStdString(), "A~*B") << keep;
      EXPECT_EQ(r.Artist.toStdString(), keep ? "art" : "Art");
      EXPECT_EQ(r.Title.toStdString(), keep ? "t~*i~*t" : "T~*I~*T");
      EXPECT_EQ(r.Track.toStdString(), "03");
      EXPECT_EQ(r.Year.toStdString(), "2004");
      EXPECT_EQ(r.Genre.toStdString(), "Rock");
    }
  }
}

TEST_F(SongInfoFiles, TheTypeIsTheFileNamesOwnExtension) {
  const struct {
    const char* path;
    const char* type;
  } cases[] = {
      {"/m/a.mp3", "MP3"}, {"/m/a.b.flac", "FLAC"},
      {"/m/NOEXT", ""},    {"/m/Disc 2.0/TRACK", ""},  // a dot in the folder is not the file's
      {"/m/x.", ""},       {"NOEXT", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ModSongInfo::FileTypeOf(c.path).toStdString(), c.type) << c.path;

  // Read from the file and, when it does not open, from the name alone.
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("vol.2"));
  const QString song = dir.filePath("vol.2/SONG");
  ASSERT_TRUE(QFile::copy(kData + "info/v23.mp3", song));
  clsItem read;
  read.File = song;
  ModSongInfo::LazyRead(read, tagCase);
  EXPECT_GT(read.Samples, 0);  // it did decode
  EXPECT_EQ(read.FileType, QString());
  EXPECT_TRUE(ModSongInfo::DetailsLine(read).startsWith(" :: 44.1KHz"));
  clsItem gone;
  gone.File = dir.filePath("vol.2/GONE");
  ModSongInfo::LazyRead(gone, tagCase);
  EXPECT_EQ(gone.Title.toStdString(), "GONE");
  EXPECT_EQ(gone.FileType, QString());
}

TEST_F(SongInfoFiles, FormatFieldsFromTheStream) {
  const clsItem r = Read(kData + "info/v23.mp3");
  EXPECT_EQ(r.Samples, 44100);
  EXPECT_EQ(r.Channel, 2);
  EXPECT_EQ(r.FileSize, 1432);
  EXPECT_GT(r.Time, 0.0f);
  EXPECT_EQ(std::fmod(r.Time, 4.0f), 0.0f);  // whole stereo 16-bit frames
  // About 0.1 s of sound in 1432 bytes: a bit rate near 100 kbps, not 0 and not an overflow.
  EXPECT_GT(r.BitRate, 50);
  EXPECT_LT(r.BitRate, 200);
  EXPECT_EQ(r.Rating, 0);
  EXPECT_TRUE(r.File.isEmpty());
  EXPECT_FALSE(r.Tag);

  const clsItem mono = Read(kData + "audio/mono48.mp3");
  EXPECT_EQ(mono.Samples, 48000);
  EXPECT_EQ(mono.Channel, 1);
  EXPECT_TRUE(ModSongInfo::DetailsLine(mono).startsWith("MP3 :: 48KHz , "));
  EXPECT_TRUE(ModSongInfo::DetailsLine(mono).contains(" , Mono , "));
}

TEST_F(SongInfoFiles, LazyReadOfAMissingFileTakesTheNameAndIsNotRetried) {
  clsItem item;
  item.File = "/no/such/folder/My Song.flac";
  item.Artist = "kept";
  item.Cue = true;
  ModSongInfo::LazyRead(item, tagCase);
  EXPECT_EQ(item.Title.toStdString(), "My Song");
  EXPECT_EQ(item.FileType.toStdString(), "FLAC");
  EXPECT_EQ(item.Artist.toStdString(), "kept");
  EXPECT_TRUE(item.Tag);
  EXPECT_FALSE(item.Cue);

  clsItem found;
  found.File = kData + "info/v23.mp3";
  found.Rating = 4;
  ModSongInfo::LazyRead(found, tagCase);
  EXPECT_EQ(found.Title.toStdString(), "hello world");  // as the tag writes it
  EXPECT_EQ(found.File, kData + "info/v23.mp3");
  EXPECT_EQ(found.Rating, 4);
  EXPECT_TRUE(found.Tag);
}

// An ID3v2.4 tag of UTF-8 text frames in front of a short MP3; version 2 makes it an ID3v2.2 tag
// of Latin-1 frames (three-letter names).
QByteArray TaggedMp3(const std::vector<std::pair<const char*, QByteArray>>& frames, int version = 4) {
  auto syncSafe = [](quint32 n) {
    QByteArray b(4, 0);
    for (int i = 3; i >= 0; --i, n >>= 7) b[i] = char(n & 0x7F);
    return b;
  };
  QByteArray body;
  for (const auto& [id, text] : frames) {
    if (version == 2) {
      const QByteArray payload = '\0' + text;
      const auto n = quint32(payload.size());
      body += QByteArray(id, 3) + char(n >> 16) + char(n >> 8) + char(n) + payload;
    } else {
      const QByteArray payload = '\x03' + text;
      body += QByteArray(id, 4) + syncSafe(quint32(payload.size())) + QByteArray(2, 0) + payload;
    }
  }
  QFile mp3(kData + "audio/cbr.mp3");
  EXPECT_TRUE(mp3.open(QIODevice::ReadOnly));
  return "ID3" + QByteArray(1, char(version)) + QByteArray(2, 0) + syncSafe(quint32(body.size())) + body +
         mp3.readAll().mid(45);  // without the song's own small tag
}

TEST_F(SongInfoFiles, TagTextsAreCutToWhatTheDatabaseKeeps) {
  constexpr qsizetype kMax = ModSongInfo::kMaxTextUnits;
  ASSERT_EQ(kMax, 16383);
  // U+1F3B5 is one surrogate pair in UTF-16: placed across the limit, it goes whole.
  const QByteArray pairAtTheLimit = QByteArray(kMax - 1, 'y') + "\xF0\x9F\x8E\xB5" + QByteArray(100, 'y');
  QTemporaryDir dir;
  auto write = [&](const QString& name, const std::vector<std::pair<const char*, QByteArray>>& frames,
                   int version = 4) {
    QFile f(dir.path() + "/" + name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(TaggedMp3(frames, version));
    return f.fileName();
  };
  const QString longer =
      write("long.mp3", {{"TIT2", QByteArray(200000, 'x')}, {"TPE1", pairAtTheLimit}, {"TALB", "Short"}});
  for (const clsItem& r : {Read(longer), *ModSongInfo::ReadDetails(longer, tagCase)}) {
    EXPECT_EQ(r.Title.size(), kMax);
    EXPECT_TRUE(r.Title.startsWith("xxx")) << "the tag's text, as the tag writes it";
    EXPECT_EQ(r.Artist.toString(), QString(kMax - 1, u'y')) << "the pair is not cut in half";
    EXPECT_EQ(r.Album, "Short");
    EXPECT_LE(r.FullTitle.size(), kMax);
    EXPECT_TRUE(r.FullTitle.startsWith(r.Artist.mid(0, 100)));
  }
  // Beyond a megabyte: no text at all, passed over unread (a tag of frames that can be walked) or
  // read and not decoded (an older tag); the frames after it are still read.
  for (const QString& huge :
       {write("huge.mp3", {{"TIT2", QByteArray(16 << 20, 'x')}, {"TPE1", "After"}}),
        write("huge22.mp3", {{"TT2", QByteArray(2 << 20, 'x')}, {"TP1", "After"}}, 2)}) {
    SCOPED_TRACE(huge.toStdString());
    for (const clsItem& r : {Read(huge), *ModSongInfo::ReadDetails(huge, tagCase)}) {
      EXPECT_EQ(r.Title, QFileInfo(huge).completeBaseName());
      EXPECT_EQ(r.Artist, "After");
    }
  }

  EXPECT_EQ(ModSongInfo::CappedText("short text"), "short text");
  const QString pairs =
      QString::fromUtf8(QByteArray(kMax + 10, 'z').replace(kMax - 1, 1, "\xF0\x9F\x8E\xB5"));
  EXPECT_EQ(ModSongInfo::CappedText(pairs), QString(kMax - 1, u'z'));
}

TEST(SongInfoTexts, BitRateChannelDetailsAndLength) {
  const struct {
    double bytes, seconds;
    int kbps;
  } rates[] = {
      {7885000, 197.125, 320},
      {1312.5, 1, 10},  // 10.5: halves to even
      {1437.5, 1, 12},
      {1000, 0, 0},  // no length
      {1e12, 1, 0},  // beyond 16 bits
  };
  for (const auto& r : rates) EXPECT_EQ(ModSongInfo::BitRateOf(r.bytes, r.seconds), r.kbps) << r.bytes;

  EXPECT_EQ(ModSongInfo::ChannelText(1).toStdString(), "Mono");
  EXPECT_EQ(ModSongInfo::ChannelText(2).toStdString(), "Stereo");
  EXPECT_EQ(ModSongInfo::ChannelText(6).toStdString(), "6 Channel");
  EXPECT_EQ(ModSongInfo::ChannelText(0).toStdString(), "0 Channel");

  clsItem r;
  r.FileType = "MP3";
  r.Samples = 44100;
  r.BitRate = 320;
  r.Channel = 2;
  r.FileSize = 7885000;
  EXPECT_EQ(ModSongInfo::DetailsLine(r).toStdString(), "MP3 :: 44.1KHz , 320 kbps , Stereo , 7.52 MB ");
  r.Samples = 0;
  r.FileSize = 0;
  EXPECT_EQ(ModSongInfo::DetailsLine(r).toStdString(), "MP3 :: 0KHz , 320 kbps , Stereo , 0.00 MB ");

  r.Time = 17640000;
  EXPECT_EQ(ModSongInfo::LengthText(r).toStdString(), "1:40");
}

}  // namespace
