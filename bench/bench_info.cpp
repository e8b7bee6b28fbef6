// Song information: details of 1000 small tagged MP3s beside TagLib's own FileRef read of the same
// files, the bytes that reading the details of real-size songs reads, loading a 3000-line lyrics
// file, and the per-tick current-line search.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <taglib/fileref.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>

#include "ProcessIo.h"
#include "RealSizeSongs.h"
#include "audio/AudioLibrary.h"
#include "audio/ModBass.h"
#include "info/LrcState.h"
#include "info/ModSongInfo.h"
#include "platform/IconvModules.h"

namespace {

constexpr int kSongs = 1000;

enum SongKind { kTagged, kInfoFrame, kGbkTags };

// A small MP3 whose ID3v1 tag holds 晴天 / 周杰伦 / 叶惠美 in GBK, the legacy text that the
// encoding detector reads.
QByteArray GbkTaggedSong() {
  QFile in(QStringLiteral(SV_TEST_DATA "/audio/plain22.mp3"));
  in.open(QIODevice::ReadOnly);
  QByteArray bytes = in.readAll();
  bytes.chop(128);
  auto field = [](const QByteArray& b) { return b + QByteArray(30 - b.size(), '\0'); };
  return bytes + "TAG" + field("\xC7\xE7\xCC\xEC") + field("\xD6\xDC\xBD\xDC\xC2\xD7") +
         field("\xD2\xB6\xBB\xDD\xC3\xC0") + "2003" + field({}) + '\xFF';
}

// 1000 copies of a small MP3, each its own file so that nothing is read from a cache: a tagged one
// without an encoder's info frame, one that starts with the info frame that LAME and ffmpeg
// write (the length then comes from that frame, as it does for most songs a user adds), and one
// with GBK tags.
const QStringList& Songs(SongKind kind = kTagged) {
  static QTemporaryDir dir;
  static QStringList files[3];
  QStringList& out = files[kind];
  if (out.isEmpty()) {
    const QByteArray gbk = kind == kGbkTags ? GbkTaggedSong() : QByteArray();
    const QString source = kind == kInfoFrame ? QStringLiteral(SV_TEST_DATA "/audio/cbr.mp3")
                                              : QStringLiteral(SV_TEST_DATA "/info/v23.mp3");
    for (int i = 0; i < kSongs; ++i) {
      const QString f = dir.filePath(QString("song%1-%2.mp3").arg(i).arg(int(kind)));
      if (kind == kGbkTags) {
        QFile out(f);
        out.open(QIODevice::WriteOnly);
        out.write(gbk);
      } else {
        QFile::copy(source, f);
      }
      out << f;
    }
  }
  return out;
}

// Arg 1: the songs with an info frame; 2: the songs with GBK tags.
void BM_SongDetails1000(benchmark::State& state) {
  const QStringList& songs = Songs(SongKind(state.range(0)));
  for (auto _ : state) {
    for (const QString& s : songs) {
      clsItem item;
      item.File = s;
      ModSongInfo::LazyRead(item, ModSongInfo::TagCase::AsTagged);
      benchmark::DoNotOptimize(item.Title);
    }
  }
}
BENCHMARK(BM_SongDetails1000)->Arg(kTagged)->Arg(kInfoFrame)->Arg(kGbkTags)->Unit(benchmark::kMillisecond);

void BM_TagLibFileRef1000(benchmark::State& state) {
  const QStringList& songs = Songs();
  for (auto _ : state) {
    for (const QString& s : songs) {
      TagLib::FileRef ref(QFile::encodeName(s).constData(), true);
      benchmark::DoNotOptimize(ref.tag() ? ref.tag()->title().size() : 0);
      benchmark::DoNotOptimize(ref.audioProperties() ? ref.audioProperties()->lengthInMilliseconds() : 0);
    }
  }
}
BENCHMARK(BM_TagLibFileRef1000)->Unit(benchmark::kMillisecond);

// Reading one song's details as the player reads them when a folder is added, over real-size
// songs: the bytes read per file (the goal is the tags and a few frames, not the whole file).
// Arg: the index of the kind in RealSizeSongs, -1 for all of them in turn.
void BM_RealSizeSongDetailsBytes(benchmark::State& state) {
  static RealSizeSongs made;
  const QList<RealSizeSongs::Song>& songs = made.Songs();
  if (songs.isEmpty()) {
    state.SkipWithError("ffmpeg could not make the songs");
    return;
  }
  const int kind = int(state.range(0));
  if (kind >= songs.size()) {
    state.SkipWithError("no such kind");
    return;
  }
  ModBass::LoadPlugins(QCoreApplication::applicationDirPath() + QStringLiteral("/Plugin"));
  // What reading the counter itself adds to it.
  const std::uint64_t probe = BytesRead();
  const std::uint64_t probeCost = BytesRead() - probe;
  std::uint64_t bytes = 0, files = 0;
  for (auto _ : state) {
    for (int i = 0; i < songs.size(); ++i) {
      if (kind >= 0 && i != kind) continue;
      const std::uint64_t before = BytesRead();
      clsItem item;
      item.File = songs[i].path;
      ModSongInfo::LazyRead(item, ModSongInfo::TagCase::AsTagged);
      bytes += BytesRead() - before - probeCost;
      ++files;
      benchmark::DoNotOptimize(item.Time);
    }
  }
  state.SetLabel(kind >= 0 ? songs[kind].kind.toStdString() : "all kinds");
  state.counters["bytes_per_file"] = double(bytes) / double(files);
}
BENCHMARK(BM_RealSizeSongDetailsBytes)->DenseRange(-1, 7)->Unit(benchmark::kMillisecond);

QString LyricsFile() {
  static QTemporaryDir dir;
  const QString path = dir.filePath("long.lrc");
  if (!QFile::exists(path)) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    for (int i = 0; i < 3000; ++i)
      f.write(QString("[%1:%2.%3]第 %4 行歌詞 line of the song\r\n")
                  .arg(i / 60, 2, 10, QChar('0'))
                  .arg(i % 60, 2, 10, QChar('0'))
                  .arg(i % 100, 2, 10, QChar('0'))
                  .arg(i)
                  .toUtf8());
  }
  return path;
}

void BM_LoadLrc3000(benchmark::State& state) {
  const QString path = LyricsFile();
  modLrc::LrcState lrc;
  for (auto _ : state) benchmark::DoNotOptimize(lrc.LoadLrc(path));
}
BENCHMARK(BM_LoadLrc3000)->Unit(benchmark::kMillisecond);

// One tick during playback: the position moves on by a few milliseconds.
void BM_FindLrcLineTick(benchmark::State& state) {
  QStringList lines;
  for (int i = 0; i < int(state.range(0)); ++i) lines << QString("[%1:%2]x").arg(i / 60).arg(i % 60);
  modLrc::LrcState lrc;
  lrc.LoadLrcLines(lines);
  double pos = 0.5;
  const double end = double(state.range(0));
  for (auto _ : state) {
    bool restart = false;
    benchmark::DoNotOptimize(lrc.FindLrcLine(pos, restart));
    pos += 0.005;
    if (pos > end) pos = 0.5;  // one restart per pass through the song
  }
}
BENCHMARK(BM_FindLrcLineTick)->Arg(100)->Arg(3000)->Arg(100000);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const IconvModules iconvModules;  // as the player and the command-line tool hold them
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
