// Search figures over 10000 records with mixed titles (Traditional and Simplified Chinese,
// English, Japanese): one keystroke's filter once the keys exist, building every key on the
// first search, the heap the keys take and the part of it the searched title and the pinyin
// spellings add, and the cost of three ways to map Traditional to Simplified.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <opencc/opencc.h>
#include <unicode/translit.h>

#include <QCoreApplication>
#include <QStringList>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "model/clsListView.h"
#include "platform/TextFold.h"

namespace {

struct Library {
  QStringList artists, albums, titles;
};

const Library& Chinese() {
  static const Library lib{
      {"周杰倫", "周杰伦", "五月天", "蔡依林", "陳奕迅", "陈奕迅", "林俊傑", "王菲", "鄧紫棋", "張學友",
       "孫燕姿", "刘若英", "莫文蔚", "蘇打綠", "李宗盛", "梁靜茹"},
      {"葉惠美", "魔杰座", "十二新作", "我們是這樣長大的", "後青春期的詩", "U87", "你在看我嗎", "新地球",
       "寓言", "克卡", "夢想的聲音", "燕姿", "我等你", "十年一刻"},
      {"晴天", "稻香", "七里香", "青花瓷",         "後來",       "后来",     "十年",     "浮誇",
       "紅豆", "夜曲", "倔強",   "突然好想你",     "小幸運",     "光年之外", "愛你沒差", "說好的幸福呢",
       "遇見", "勇氣", "寧夏",   "Love Song 愛情", "聽媽媽的話", "一路向北", "江南",     "愛很簡單"}};
  return lib;
}

const Library& English() {
  static const Library lib{{"Adele", "The Beatles", "Taylor Swift", "Coldplay", "Norah Jones", "Ed Sheeran",
                            "Beyoncé", "Queen", "Radiohead", "Miles Davis"},
                           {"25", "Abbey Road", "1989", "Parachutes", "Come Away with Me", "Divide",
                            "Lemonade", "A Night at the Opera", "OK Computer", "Kind of Blue"},
                           {"Hello", "Yellow", "Something", "Shake It Off", "Don't Know Why", "Perfect",
                            "Halo", "Bohemian Rhapsody", "Karma Police", "So What", "Fix You",
                            "Rolling in the Deep", "Here Comes the Sun", "Blank Space", "Shape of You"}};
  return lib;
}

const Library& Japanese() {
  static const Library lib{
      {"宇多田ヒカル", "あいみょん", "米津玄師", "YOASOBI", "中島みゆき", "スピッツ"},
      {"First Love", "瞬間的シックスセンス", "STRAY SHEEP", "THE BOOK", "寒水魚", "ハチミツ"},
      {"First Love", "マリーゴールド", "Lemon", "夜に駆ける", "糸", "ロビンソン", "群青", "空も飛べるはず",
       "パプリカ", "ハルジオン"}};
  return lib;
}

ItemPtr MixedRecord(std::mt19937& rng, int index) {
  const unsigned kind = rng() % 10;  // half Chinese, a third English, the rest Japanese
  const Library& lib = kind < 5 ? Chinese() : kind < 8 ? English() : Japanese();
  auto pick = [&rng](const QStringList& l) { return l[int(rng() % unsigned(l.size()))]; };
  auto item = std::make_shared<clsItem>();
  item->Artist = pick(lib.artists);
  item->Album = pick(lib.albums);
  item->Title = pick(lib.titles);
  item->Track = QString::number(index % 12 + 1).rightJustified(2, u'0');
  item->File = QStringLiteral("/home/user/Music/%1/%2/%3 %4.%5")
                   .arg(item->Artist, item->Album, item->Track, item->Title, kind % 2 ? "flac" : "mp3");
  item->FullTitle = clsItem::MakeFullTitle(item->Artist, item->Album, "", item->Track, item->Title);
  item->Tag = true;
  return item;
}

void FillList(clsListView& list) {
  std::mt19937 rng(17);
  for (int i = 0; i < 10000; ++i) list.ArrAdd(MixedRecord(rng, i));
}

// One keystroke: the whole filter over 10000 records whose keys exist.
void BM_SearchKeystroke(benchmark::State& state, const char* query) {
  clsListView list;
  FillList(list);
  list.P_Filter("warm");
  const QString text = QString::fromUtf8(query);
  for (auto _ : state) {
    list.P_Filter(text);
    benchmark::DoNotOptimize(list.ListCount());
  }
  state.counters["rows"] = list.ListCount();
}
BENCHMARK_CAPTURE(BM_SearchKeystroke, latin, "love")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKeystroke, one_letter, "a")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKeystroke, han_simplified, "周杰伦")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKeystroke, pinyin_initials, "zjl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKeystroke, pinyin_full, "zhou jie lun")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchKeystroke, pinyin_nothing, "qqqq")->Unit(benchmark::kMillisecond);

// The first search of a page: every record's key is folded then.
void BM_SearchKeysBuild(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto list = std::make_unique<clsListView>();
    FillList(*list);
    state.ResumeTiming();
    list->P_Filter("x");
    benchmark::DoNotOptimize(list->ListCount());
    state.PauseTiming();
    list.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SearchKeysBuild)->Unit(benchmark::kMillisecond);

// Heap bytes the keys take per record, and what the searched title and the pinyin spellings add
// to them: the same records' keys as they were before either (folded File, Artist and Album in
// one block with the three texts they were made from) are allocated alike and measured the same way.
size_t HeapOf(const std::function<void()>& build) {
  malloc_trim(0);
  const size_t before = mallinfo2().uordblks;
  build();
  return mallinfo2().uordblks - before;
}

struct PlainBlock {
  QString file, artist, album;
  qsizetype size = 0;
};

void BM_SearchKeyBytes(benchmark::State& state) {
  for (auto _ : state) {
    clsListView list;
    FillList(list);
    const size_t keys = HeapOf([&] {
      list.P_Filter("x");
      list.P_Filter("");
    });
    std::vector<std::unique_ptr<char[]>> plain;
    const size_t plainKeys = HeapOf([&] {
      for (int i = 0; i < list.P_Full_Count(); ++i) {
        const ItemPtr item = list.P_Full_Item(i);
        const QByteArray key = (TextFold::Fold(item->File) + QChar(0) + TextFold::Fold(item->Artist) +
                                QChar(0) + TextFold::Fold(item->Album))
                                   .toUtf8();
        plain.emplace_back(new char[sizeof(PlainBlock) + size_t(key.size()) + 1]);
      }
    });
    state.counters["key_bytes_per_record"] = double(keys) / 10000.0;
    state.counters["added_bytes_per_record"] = (double(keys) - double(plainKeys)) / 10000.0;
  }
}
BENCHMARK(BM_SearchKeyBytes)->Iterations(1)->Unit(benchmark::kMillisecond);

// Traditional to Simplified over the four searched texts of 10000 records, three ways: the search
// folding with its one-character table, ICU's transliterator, OpenCC's t2s conversion.
QStringList SearchedTexts() {
  clsListView list;
  FillList(list);
  QStringList texts;
  for (int i = 0; i < list.P_Full_Count(); ++i) {
    const ItemPtr item = list.P_Full_Item(i);
    texts << item->File << item->Artist << item->Album << item->Title;
  }
  return texts;
}

void BM_TraditionalToSimplified_FoldTable(benchmark::State& state) {
  const QStringList texts = SearchedTexts();
  for (auto _ : state)
    for (const QString& t : texts) benchmark::DoNotOptimize(TextFold::Fold(t));
}
BENCHMARK(BM_TraditionalToSimplified_FoldTable)->Unit(benchmark::kMillisecond);

void BM_TraditionalToSimplified_IcuTransliterator(benchmark::State& state) {
  const QStringList texts = SearchedTexts();
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Transliterator> t(
      icu::Transliterator::createInstance("Traditional-Simplified", UTRANS_FORWARD, status));
  if (U_FAILURE(status)) return state.SkipWithError("no ICU transliterator");
  for (auto _ : state)
    for (const QString& text : texts) {
      icu::UnicodeString u(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
      t->transliterate(u);
      benchmark::DoNotOptimize(u.length());
    }
}
BENCHMARK(BM_TraditionalToSimplified_IcuTransliterator)->Unit(benchmark::kMillisecond);

void BM_TraditionalToSimplified_OpenCC(benchmark::State& state) {
  const QStringList texts = SearchedTexts();
  opencc_t cc = opencc_open("t2s.json");
  if (cc == reinterpret_cast<opencc_t>(-1)) return state.SkipWithError("no OpenCC t2s");
  for (auto _ : state)
    for (const QString& text : texts) {
      const QByteArray in = text.toUtf8();
      char* out = opencc_convert_utf8(cc, in.constData(), size_t(in.size()));
      benchmark::DoNotOptimize(out);
      opencc_convert_utf8_free(out);
    }
  opencc_close(cc);
}
BENCHMARK(BM_TraditionalToSimplified_OpenCC)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
