// Playlist storage: each figure is measured beside the plain file-system work it must stay close to.
//   Load  <= 2 x (read the file's bytes + test the 150000 paths for existence)
//   Save  <= 2 x (one write of the same bytes + flush to disk)
//   FindFiles over 20000 files in 2000 folders <= 1.3 x a plain recursive listing
//   Import of a 10000-line M3U <= 50 ms
//   The cover picture search in a folder of 10000 songs

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "audio/AudioLibrary.h"
#include "audio/ModBass.h"
#include "info/FolderPictureCache.h"
#include "info/modAlbumArt.h"
#include "platform/IconvModules.h"
#include "storage/FolderSongs.h"
#include "storage/ModDatabase.h"
#include "storage/ModFileFind.h"
#include "storage/PlaylistPage.h"

namespace {

void Touch(const QString& path) {
  QFile f(path);
  f.open(QIODevice::WriteOnly);
}

// 15 playlists of 10000 songs whose files exist, with the tag texts a filled playlist holds.
struct DatabaseFixture {
  QTemporaryDir dir;
  QString dbPath;
  QStringList paths;
  std::vector<std::unique_ptr<PlaylistPage>> pages;
  std::vector<const PlaylistPage*> order;
  QByteArray bytes;

  DatabaseFixture() {
    for (int p = 0; p < 15; ++p) {
      const QString folder = dir.filePath(QString("list%1").arg(p));
      QDir().mkpath(folder);
      auto page = std::make_unique<PlaylistPage>();
      page->Title = QString("Playlist %1").arg(p);
      for (int i = 0; i < 10000; ++i) {
        auto it = std::make_shared<clsItem>();
        it->File = folder + QString("/%1 - Some Artist - A Song Title.mp3").arg(i, 5, 10, QChar('0'));
        Touch(it->File);
        paths << it->File;
        it->Title = "A Song Title";
        it->Artist = "Some Artist";
        it->Album = "An Album Name";
        it->Track = "07";
        it->Year = "2001";
        it->FileType = "MP3";
        it->FullTitle = "Some Artist - An Album Name (2001) 07.A Song Title";
        it->Genre = "Rock";
        it->Time = 37044000;
        it->Tag = true;
        page->List.ArrAdd(it);
      }
      page->List.PlayingByIndex(5);
      order.push_back(page.get());
      pages.push_back(std::move(page));
    }
    dbPath = dir.filePath("Database.db");
    ModDatabase::Save(dbPath, order, 0);
    bytes = ModDatabase::Serialize(order, 0);
  }
};

DatabaseFixture& Db() {
  static DatabaseFixture f;
  return f;
}

void BM_DatabaseLoad(benchmark::State& state) {
  auto& f = Db();
  for (auto _ : state) {
    auto c = ModDatabase::Load(f.dbPath);
    benchmark::DoNotOptimize(c);
    if (c.Playlists.size() != 15 || c.Playlists[14].Items.size() != 10000) state.SkipWithError("bad load");
  }
}
BENCHMARK(BM_DatabaseLoad)->Unit(benchmark::kMillisecond);

// The records' own share of the load: parsing the bytes already read, with no existence test.
void BM_DatabaseParse(benchmark::State& state) {
  auto& f = Db();
  for (auto _ : state) {
    auto c = ModDatabase::Parse(f.bytes, {});
    benchmark::DoNotOptimize(c);
    if (c.Playlists.size() != 15 || c.Playlists[14].Items.size() != 10000) state.SkipWithError("bad parse");
  }
}
BENCHMARK(BM_DatabaseParse)->Unit(benchmark::kMillisecond);

void BM_DatabaseLoadBaseline_ReadAndExists(benchmark::State& state) {
  auto& f = Db();
  for (auto _ : state) {
    QFile file(f.dbPath);
    file.open(QIODevice::ReadOnly);
    QByteArray b = file.readAll();
    benchmark::DoNotOptimize(b);
    int n = 0;
    for (const QString& p : f.paths) n += QFileInfo::exists(p);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_DatabaseLoadBaseline_ReadAndExists)->Unit(benchmark::kMillisecond);

void BM_DatabaseSave(benchmark::State& state) {
  auto& f = Db();
  for (auto _ : state) ModDatabase::Save(f.dbPath, f.order, 0);
}
BENCHMARK(BM_DatabaseSave)->Unit(benchmark::kMillisecond);

void BM_DatabaseSaveBaseline_WriteAndFlush(benchmark::State& state) {
  auto& f = Db();
  const QString plain = f.dir.filePath("plain.db");
  for (auto _ : state) {
    QFile file(plain);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(f.bytes);
    file.flush();
    ::fsync(file.handle());
  }
}
BENCHMARK(BM_DatabaseSaveBaseline_WriteAndFlush)->Unit(benchmark::kMillisecond);

// The auto-save's step on the window thread at 150000 songs: the snapshot of every page.
void BM_AutoSaveSnapshot(benchmark::State& state) {
  auto& f = Db();
  for (auto _ : state) {
    auto c = ModDatabase::Snapshot(f.order, 0);
    benchmark::DoNotOptimize(c);
    state.PauseTiming();  // the records are let go on the worker
    c = {};
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AutoSaveSnapshot)->Unit(benchmark::kMillisecond);

// The worker's part: the bytes of that snapshot, a run of records at a time under the lock.
void BM_AutoSaveSnapshotBytes(benchmark::State& state) {
  auto& f = Db();
  const auto c = ModDatabase::Snapshot(f.order, 0);
  std::mutex records;
  for (auto _ : state) {
    QByteArray b = ModDatabase::Serialize(c, &records);
    benchmark::DoNotOptimize(b);
    if (b.size() != f.bytes.size()) state.SkipWithError("bytes differ");
  }
}
BENCHMARK(BM_AutoSaveSnapshotBytes)->Unit(benchmark::kMillisecond);

// 40 artist folders of 50 album folders (2000 folders) of 10 files each: 20000 files.
struct TreeFixture {
  QTemporaryDir dir;
  TreeFixture() {
    for (int a = 0; a < 40; ++a) {
      for (int b = 0; b < 50; ++b) {
        const QString folder = dir.filePath(QString("artist%1/album%2").arg(a).arg(b));
        QDir().mkpath(folder);
        for (int i = 0; i < 10; ++i)
          Touch(folder + QString("/%1 track.%2").arg(i).arg(i % 3 ? "mp3" : "jpg"));
      }
    }
  }
};

TreeFixture& Tree() {
  static TreeFixture t;
  return t;
}

void BM_FindFiles(benchmark::State& state) {
  auto& t = Tree();
  ModBass::LoadPlugins("/nonexistent");
  const QString pattern = ModFileFind::AudioFilePattern();
  for (auto _ : state) {
    auto r = ModFileFind::FindFiles(t.dir.path(), pattern, true);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_FindFiles)->Unit(benchmark::kMillisecond);

void BM_FindFilesBaseline_RecursiveListing(benchmark::State& state) {
  auto& t = Tree();
  for (auto _ : state) {
    QStringList files;
    QDirIterator it(t.dir.path(), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    benchmark::DoNotOptimize(files);
  }
}
BENCHMARK(BM_FindFilesBaseline_RecursiveListing)->Unit(benchmark::kMillisecond);

// One folder of 10000 songs, without and with a cover picture among them: the picture search
// that every song change of that folder makes (for the window and for the desktop's player).
// Arg 2: with the picture, the second look through the cache the two share (the folder taken as
// settled, as one is that nothing has changed in for a few seconds).
void BM_FolderPicture10000(benchmark::State& state) {
  static QTemporaryDir dir;
  static const bool made = [] {
    for (int i = 0; i < 10000; ++i)
      Touch(dir.filePath(QString("%1 - Some Artist - A Song.mp3").arg(i, 5, 10, QChar('0'))));
    return true;
  }();
  benchmark::DoNotOptimize(made);
  const QString cover = dir.filePath("Folder.jpg");
  if (state.range(0))
    Touch(cover);
  else
    QFile::remove(cover);
  const QString song = dir.filePath("00000 - Some Artist - A Song.mp3");
  FolderPictureCache cache(-1);
  for (auto _ : state) {
    const QString found = state.range(0) == 2 ? cache.Find(song) : modAlbumArt::FindFolderPicture(song);
    if (found.isEmpty() != !state.range(0)) state.SkipWithError("wrong picture");
  }
}
BENCHMARK(BM_FolderPicture10000)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Arg 1: the titles and folders in GBK (周杰伦 - 晴天), which the encoding detector reads.
void BM_ImportM3u10000(benchmark::State& state) {
  QTemporaryDir dir;
  const bool gbk = state.range(0) != 0;
  const QByteArray artist = gbk ? "\xD6\xDC\xBD\xDC\xC2\xD7" : "Artist",
                   title = gbk ? "\xC7\xE7\xCC\xEC" : "Title";
  const QByteArray folder = gbk ? artist : "Album", song = gbk ? title : "Song";
  QByteArray text = "#EXTM3U\r\n";
  for (int i = 0; i < 5000; ++i)
    text += "#EXTINF:215," + artist + " - " + title + "\r\nMusic\\" + folder + " " + QByteArray::number(i) +
            "\\01 " + song + ".mp3\r\n";
  const QString list = dir.filePath("list.m3u");
  QFile f(list);
  f.open(QIODevice::WriteOnly);
  f.write(text);
  f.close();
  for (auto _ : state) {
    PlaylistPage page;
    page.AddPlayList(list);
    if (page.List.P_Full_Count() != 5000) state.SkipWithError("bad import");
  }
}
BENCHMARK(BM_ImportM3u10000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A folder add of 5000 tagged songs (100 folders of 25 MP3 and 25 FLAC files, each with its tags,
// none with a cue sheet inside): what looking into each image for its own sheet adds to the walk.
// Arg 1 adds them; Arg 0 is the walk alone, as adding a folder was without that look.
void BM_FolderAdd5000TaggedSongs(benchmark::State& state) {
  static QTemporaryDir dir;
  static const bool made = [] {
    const QByteArray mp3 = [] {
      QFile f(SV_TEST_DATA "/info/v24.mp3");
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const QByteArray flac = [] {
      QFile f(SV_TEST_DATA "/info/tags.flac");
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    for (int a = 0; a < 100; ++a) {
      const QString folder = dir.filePath(QString("album%1").arg(a));
      QDir().mkpath(folder);
      for (int i = 0; i < 50; ++i) {
        QFile f(folder + QString("/%1 song.%2").arg(i, 2, 10, QChar('0')).arg(i % 2 ? "flac" : "mp3"));
        f.open(QIODevice::WriteOnly);
        f.write(i % 2 ? flac : mp3);
      }
    }
    return !mp3.isEmpty() && !flac.isEmpty();
  }();
  if (!made) state.SkipWithError("no fixture");
  ModBass::LoadPlugins(QCoreApplication::applicationDirPath() + QStringLiteral("/Plugin"));
  for (auto _ : state) {
    if (state.range(0)) {
      const std::vector<ItemPtr> songs = FolderSongs::Collect(dir.path());
      if (songs.size() != 5000) state.SkipWithError("wrong songs");
    } else {
      const auto found = ModFileFind::FindFiles(
          dir.path(), QStringLiteral(".*\\.(") + ModBass::SupportedExtPattern + QStringLiteral("|cue)"),
          true);
      if (found.FoundFiles.size() != 5000) state.SkipWithError("wrong files");
    }
  }
}
BENCHMARK(BM_FolderAdd5000TaggedSongs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const IconvModules iconvModules;  // as the player and the command-line tool hold them
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
