// Cue sheets inside images: read from each kind of block that carries one, and added as the
// tracks of that image wherever songs are added, unless a sheet beside the image claims it.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "StorageTestUtil.h"
#include "audio/EmbeddedCueSheet.h"
#include "storage/FolderSongs.h"
#include "storage/ModCueSheet.h"
#include "storage/PlaylistPage.h"
#include "storage/SheetLooks.h"

namespace {

QString Embedded(const char* name) { return StorageTest::Fixture("embedded/") + QLatin1String(name); }

// Every track as "title@offset".
QStringList Tracks(const std::vector<ItemPtr>& items) {
  QStringList out;
  for (const ItemPtr& t : items) out << QString(t->Title) + u'@' + QString::number(t->Offset);
  return out;
}

ModCueSheet::StreamInfo OneSecond(const QString&) {
  ModCueSheet::StreamInfo s;
  s.opened = true;
  s.lengthBytes = 176400;
  s.fileSize = 10000;
  return s;
}

QByteArray Le32(quint32 v) {
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = char(v >> (8 * i));
  return b;
}

// An APE tag of the given items (key, value), as WavPack and Monkey's Audio end with one.
QByteArray ApeTag(const std::vector<std::pair<QByteArray, QByteArray>>& items) {
  QByteArray body;
  for (const auto& [key, value] : items) body += Le32(quint32(value.size())) + Le32(0) + key + '\0' + value;
  return body + "APETAGEX" + Le32(2000) + Le32(quint32(body.size() + 32)) + Le32(quint32(items.size())) +
         Le32(0) + QByteArray(8, '\0');
}

QString ReadBytes(const QByteArray& file) {
  return EmbeddedCueSheet::Read(file.size(), [&file](qint64 at, qint64 n) { return file.mid(at, n); });
}

}  // namespace

TEST(EmbeddedCueSheet, EveryBlockThatCarriesASheet) {
  const QStringList titled = {"One@0", "Two@58800", "Three@117600"};
  const struct {
    const char* file;
    QStringList tracks;
  } cases[] = {
      {"comment.flac", titled},  // the CUESHEET Vorbis comment
      {"comment.ogg", titled},
      {"txxx.mp3", titled},  // ID3v2 TXXX:CUESHEET
      // FLAC's own block: the positions alone.
      {"block.flac", {"@0", "@58800", "@117600"}},
  };
  for (const auto& c : cases) {
    const std::vector<ItemPtr> tracks = ModCueSheet::ReadEmbeddedSheet(Embedded(c.file), OneSecond);
    EXPECT_EQ(Tracks(tracks), c.tracks) << c.file;
    for (const ItemPtr& t : tracks) {
      // Every track is a section of the image itself, whatever FILE the sheet was written for.
      EXPECT_EQ(QString(t->File), Embedded(c.file)) << c.file;
      EXPECT_TRUE(t->Cue);
    }
    if (tracks.size() == 3) {
      EXPECT_EQ(tracks[0]->Length, 58800);
      EXPECT_EQ(tracks[2]->Length, 176400);  // to the image's end
      EXPECT_EQ(tracks[2]->Time, float(176400 - 117600));
    }
  }
}

TEST(EmbeddedCueSheet, ApeItemsAndFilesWithoutASheet) {
  const QByteArray sheet = "TITLE \"Ape\"\nTRACK 01 AUDIO\nTITLE \"A\"\nINDEX 01 00:00:00\n";
  const QByteArray sound(300, '\x55');
  EXPECT_EQ(ReadBytes(sound + ApeTag({{"Title", "x"}, {"Cuesheet", sheet}})), QString::fromUtf8(sheet));
  // Before an ID3v1 tag, as MP3 files carry both.
  EXPECT_EQ(ReadBytes(sound + ApeTag({{"CUESHEET", sheet}}) + "TAG" + QByteArray(125, ' ')),
            QString::fromUtf8(sheet));
  // A binary item of that name is no sheet; no tag, a cut tag or one too large reads nothing.
  QByteArray binary = ApeTag({{"CUESHEET", sheet}});
  binary[4] = '\x02';
  EXPECT_TRUE(ReadBytes(sound + binary).isEmpty());
  EXPECT_TRUE(ReadBytes(sound).isEmpty());
  EXPECT_TRUE(ReadBytes(ApeTag({{"CUESHEET", sheet}}).mid(40)).isEmpty());
  // Songs without a sheet, and names that cannot hold one, give nothing.
  EXPECT_TRUE(EmbeddedCueSheet::Read(StorageTest::Fixture("stereo.wav")).isEmpty());
  EXPECT_TRUE(EmbeddedCueSheet::Read(QStringLiteral(SV_TEST_DATA "/audio/cbr.mp3")).isEmpty());
  EXPECT_FALSE(EmbeddedCueSheet::MayHold(QStringLiteral("/m/cd.wav")));
  EXPECT_TRUE(EmbeddedCueSheet::MayHold(QStringLiteral("/m/cd.WV")));
}

class EmbeddedAdds : public ::testing::Test {
 protected:
  void SetUp() override {
    StorageTest::UseBuiltInFormats();
    ASSERT_TRUE(dir.isValid());
    root = dir.path();
    ASSERT_TRUE(QFile::copy(Embedded("comment.ogg"), root + "/image.ogg"));
    ASSERT_TRUE(
        StorageTest::WriteFile(root + "/plain.wav", StorageTest::ReadAll(StorageTest::Fixture("short.wav"))));
  }
  QStringList Rows(const PlaylistPage& page) const {
    QStringList out;
    for (int i = 0; i < page.List.P_Full_Count(); ++i) {
      const ItemPtr it = page.List.P_Full_Item(i);
      out << it->File.mid(root.size() + 1) + (it->Cue ? u'#' + it->Title : QString());
    }
    return out;
  }
  QTemporaryDir dir;
  QString root;
};

// Which songs of an add are opened: each of a few in a folder; of many, the first, and the
// others only when it held a sheet.
TEST(SheetLooks, AFolderOfManySongsIsToldByItsFirst) {
  const QString many = "/a/1.flac /a/2.mp3 /a/3.ogg /a/4.flac /a/5.flac";
  const struct {
    QString files;  // space-separated; "-" is no song
    QString holding;
    QString looked;
  } cases[] = {
      {"/a/1.flac /a/2.flac /a/3.flac /a/4.flac", "", "/a/1.flac /a/2.flac /a/3.flac /a/4.flac"},
      {many, "", "/a/1.flac"},
      {many, "/a/1.flac", many},  // the discs of one set
      {many, "/a/2.mp3", "/a/1.flac"},
      // Names that cannot hold a sheet neither count nor end the folder's songs.
      {"/a/1.flac /a/x.wav - /a/2.flac /a/3.flac /a/4.flac /a/5.flac /b/1.flac", "/b/1.flac",
       "/a/1.flac /b/1.flac"},
      // A folder met again further on is counted afresh.
      {"/a/1.flac /a/2.flac /a/3.flac /b/1.flac /b/2.flac /b/3.flac /b/4.flac /b/5.flac /a/4.flac /a/5.flac",
       "", "/a/1.flac /a/2.flac /a/3.flac /b/1.flac /a/4.flac /a/5.flac"},
  };
  for (const auto& c : cases) {
    QStringList files = c.files.split(u' ');
    for (QString& f : files)
      if (f == "-") f.clear();
    const QStringList holding = c.holding.split(u' ', Qt::SkipEmptyParts);
    SheetLooks looks(files);
    QStringList looked;
    for (qsizetype i = 0; i < files.size(); ++i) {
      if (!looks.Look(i)) continue;
      looked << files[i];
      looks.Held(i, holding.contains(files[i]));
    }
    EXPECT_EQ(looked.join(u' '), c.looked) << c.files.toStdString();
  }
}

TEST_F(EmbeddedAdds, TheImageAddsItsTracksOnceEverywhere) {
  const QStringList image = {"image.ogg#One", "image.ogg#Two", "image.ogg#Three"};
  PlaylistPage folder;
  folder.AddMediaFolder(root);
  EXPECT_EQ(Rows(folder), image + QStringList{"plain.wav"});

  PlaylistPage dropped;
  dropped.FilesDropped({root + "/image.ogg"});
  EXPECT_EQ(Rows(dropped), image);

  PlaylistPage picked;
  picked.AddMediaFiles({root + "/image.ogg", root + "/plain.wav"});
  EXPECT_EQ(Rows(picked), image + QStringList{"plain.wav"});

  ASSERT_TRUE(StorageTest::WriteFile(root + "/list.m3u", "image.ogg\r\nplain.wav\r\n"));
  PlaylistPage imported;
  imported.AddPlayList(root + "/list.m3u");
  EXPECT_EQ(Rows(imported), image + QStringList{"plain.wav"});
}

TEST_F(EmbeddedAdds, ASheetBesideTheImageWins) {
  ASSERT_TRUE(StorageTest::WriteFile(
      root + "/image.cue", "FILE \"image.ogg\" WAVE\nTRACK 01 AUDIO\nTITLE Outside\nINDEX 01 00:00:00\n"));
  const QStringList outside = {"image.ogg#Outside"};
  PlaylistPage folder;
  folder.AddMediaFolder(root);
  EXPECT_EQ(Rows(folder), outside + QStringList{"plain.wav"});
  PlaylistPage dropped;
  dropped.FilesDropped({root + "/image.ogg"});
  EXPECT_EQ(Rows(dropped), outside);
}

// Adds of more songs of one folder than SheetLooks::kFewSongs: a set of images splits image by
// image; in a folder of tracks only the first is opened, so an image among them stays one row.
TEST_F(EmbeddedAdds, ManySongsOfOneFolderAreToldByTheFirst) {
  const int n = SheetLooks::kFewSongs + 1;
  const QByteArray image = StorageTest::ReadAll(Embedded("comment.ogg"));
  const QByteArray plain = StorageTest::ReadAll(QStringLiteral(SV_TEST_DATA "/audio/cbr.mp3"));
  QStringList discs, set, album, tracks;
  for (int i = 1; i <= n; ++i) {
    const QString disc = QString("set/disc%1.ogg").arg(i), track = QString("album/%1.mp3").arg(i);
    ASSERT_TRUE(StorageTest::WriteFile(root + u'/' + disc, image));
    ASSERT_TRUE(StorageTest::WriteFile(root + u'/' + track, plain));
    discs << root + u'/' + disc;
    tracks << root + u'/' + track;
    set << disc + "#One" << disc + "#Two" << disc + "#Three";
    album << track;
  }
  ASSERT_TRUE(StorageTest::WriteFile(root + "/album/9 image.ogg", image));
  tracks << root + "/album/9 image.ogg";
  album << "album/9 image.ogg";

  PlaylistPage folder;
  folder.AddMediaFolder(root + "/set");
  EXPECT_EQ(Rows(folder), set);
  folder.AddMediaFolder(root + "/album");
  EXPECT_EQ(Rows(folder), set + album);

  PlaylistPage dropped;
  dropped.FilesDropped(discs + tracks);
  EXPECT_EQ(Rows(dropped), set + album);

  ASSERT_TRUE(StorageTest::WriteFile(root + "/list.m3u", (discs + tracks).join("\r\n").toUtf8()));
  PlaylistPage imported;
  imported.AddPlayList(root + "/list.m3u");
  EXPECT_EQ(Rows(imported), set + album);
}
