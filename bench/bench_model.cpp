// Playlist model figures: search, the four sorts, appends, and the memory of one record.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QCoreApplication>
#include <random>
#include <vector>

#include "model/clsListView.h"
#include "storage/ModDatabase.h"

namespace {

QString RandomText(std::mt19937& rng, int length) {
  static const char16_t alphabet[] =
      u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789周杰倫的歌";
  std::uniform_int_distribution<int> pick(0, int(std::size(alphabet)) - 2);
  QString s(length, Qt::Uninitialized);
  for (int i = 0; i < length; ++i) s[i] = QChar(alphabet[pick(rng)]);
  return s;
}

// A record with typical texts: title 20, artist 15, album 20, path 80, full title 60 characters.
ItemPtr TypicalRecord(std::mt19937& rng) {
  auto item = std::make_shared<clsItem>();
  item->Title = RandomText(rng, 20);
  item->Artist = RandomText(rng, 15);
  item->Album = RandomText(rng, 20);
  item->File = QStringLiteral("/home/user/Music/") + RandomText(rng, 59) + QStringLiteral(".mp3");
  item->FullTitle = RandomText(rng, 60);
  item->Track = QString::number(rng() % 20 + 1).rightJustified(2, u'0');
  item->Year = QStringLiteral("2001");
  item->FileType = QStringLiteral("MP3");
  item->Time = float(rng() % (176400 * 400));
  item->Tag = true;
  return item;
}

void FillList(clsListView& list, int n) {
  std::mt19937 rng(42);
  for (int i = 0; i < n; ++i) list.ArrAdd(TypicalRecord(rng));
}

void BM_P_Filter(benchmark::State& state) {
  clsListView list;
  FillList(list, 10000);
  list.P_Filter("warm");  // builds the search keys once
  const QString texts[] = {"a", "Music", "周", "xyz12", "ABCDEFGH"};
  int i = 0;
  for (auto _ : state) {
    list.P_Filter(texts[i++ % 5]);
    benchmark::DoNotOptimize(list.ListCount());
  }
}
BENCHMARK(BM_P_Filter)->Unit(benchmark::kMillisecond);

template <int Which>
void BM_QSort(benchmark::State& state) {
  clsListView list;
  FillList(list, 10000);
  bool ascending = true;
  for (auto _ : state) {
    const int last = list.ListCount() - 1;
    switch (Which) {
      case 1:
        list.QSort1(0, last, ascending);
        break;
      case 2:
        list.QSort2(0, last, ascending);
        break;
      case 3:
        list.QSort3(0, last, ascending);
        break;
      default:
        list.QSort4(0, last, ascending);
        break;
    }
    ascending = !ascending;
  }
}
BENCHMARK(BM_QSort<1>)->Name("QSort1_Title")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QSort<2>)->Name("QSort2_Artist")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QSort<3>)->Name("QSort3_AlbumTrack")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QSort<4>)->Name("QSort4_Time")->Unit(benchmark::kMillisecond);

void BM_Append10000(benchmark::State& state) {
  std::mt19937 rng(1);
  std::vector<ItemPtr> items;
  for (int i = 0; i < 10000; ++i) items.push_back(std::make_shared<clsItem>());
  for (auto _ : state) {
    state.PauseTiming();
    auto array = std::make_unique<clsArray>();
    state.ResumeTiming();
    for (const auto& item : items) array->Add(item);
    benchmark::DoNotOptimize(array->Count());
    state.PauseTiming();
    array.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Append10000)->Unit(benchmark::kMicrosecond);

// Heap bytes per record for 150000 typical records held in 15 playlists, search keys built.
void BM_MemoryPerRecord(benchmark::State& state) {
  for (auto _ : state) {
    malloc_trim(0);
    size_t before = mallinfo2().uordblks;
    {
      std::vector<std::unique_ptr<clsListView>> lists;
      std::mt19937 rng(7);
      for (int l = 0; l < 15; ++l) {
        lists.push_back(std::make_unique<clsListView>());
        for (int i = 0; i < 10000; ++i) lists.back()->ArrAdd(TypicalRecord(rng));
        lists.back()->P_Filter("x");
        lists.back()->P_Filter("");
      }
      size_t after = mallinfo2().uordblks;
      state.counters["bytes_per_record"] = double(after - before) / 150000.0;
    }
  }
}
BENCHMARK(BM_MemoryPerRecord)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same figure for a collection as it is stored: albums of ten songs, whose artist, album,
// year and type repeat from song to song, read back through the start-up loader.
void BM_MemoryPerLoadedRecord(benchmark::State& state) {
  std::mt19937 rng(11);
  QByteArray bytes;
  bytes.append(char(15)).append(char(0));
  for (int l = 0; l < 15; ++l) {
    bytes.append(char(0)).append(char(0));  // empty title
    bytes.append(4, char(0xFF));            // no playing song
    clsItem album;
    for (int i = 0; i < 10000; ++i) {
      if (i % 10 == 0) album = *TypicalRecord(rng);
      clsItem song = *TypicalRecord(rng);
      song.Artist = album.Artist;
      song.Album = album.Album;
      song.Year = album.Year;
      song.FileType = album.FileType;
      song.Track = QString::number(i % 10 + 1).rightJustified(2, u'0');
      ModDatabase::PutItemToFile(bytes, song);
    }
    bytes.append(char(0xFF));
  }
  for (auto _ : state) {
    malloc_trim(0);
    size_t before = mallinfo2().uordblks;
    {
      ModDatabase::Contents contents = ModDatabase::Parse(bytes, nullptr);
      std::vector<std::unique_ptr<clsListView>> lists;
      for (const auto& pl : contents.Playlists) {
        lists.push_back(std::make_unique<clsListView>());
        for (const auto& item : pl.Items) lists.back()->ArrAdd(item);
        lists.back()->P_Filter("x");
        lists.back()->P_Filter("");
      }
      contents.Playlists.clear();
      size_t after = mallinfo2().uordblks;
      state.counters["bytes_per_record"] = double(after - before) / 150000.0;
    }
  }
}
BENCHMARK(BM_MemoryPerLoadedRecord)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
