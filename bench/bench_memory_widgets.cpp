// The player's resident memory per song and its start-up, with 15 playlists of 10000 songs whose
// texts are as distinct as a real collection's: albums of ten songs in folders of their own,
// the artist, album, year, genre and type repeating within an album, every title and file
// name different. BM_RssPerSongRealistic holds a collection shaped like a listener's: 13000
// albums of 6 to 17 songs, each in a folder of its own, a quarter of the artists with Chinese
// names (their albums and titles too), titles distinct within an album and paths of 40 to 140
// bytes. Each figure comes from a fresh process of this program (`--player FOLDER FD`),
// once with no database and once with the full one:
//   bytes_per_song = (RSS with the songs - RSS empty) / songs, both taken with the window shown
//   and idle; heap_bytes_per_song the same for the bytes the allocator has handed out; the
//   iteration time is the full player's start-up to its first paint.
//
// Run offscreen: QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy bench_memory_widgets

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "FirstPaint.h"
#include "ResidentMemory.h"
#include "app/Settings.h"
#include "audio/ModBass.h"
#include "model/clsItem.h"
#include "storage/ModDatabase.h"
#include "storage/PlaylistPage.h"
#include "windows/frmMain.h"

namespace {

constexpr int kPages = 15, kSongs = 10000, kAlbumSongs = 10;

const char* const kWords[] = {
    "love",  "night",   "river", "heart",    "golden", "city",   "dream",  "blue",     "fire",    "shadow",
    "rain",  "summer",  "light", "wild",     "silver", "road",   "home",   "stone",    "glass",   "winter",
    "ocean", "sun",     "moon",  "electric", "garden", "broken", "little", "morning",  "forever", "angel",
    "black", "horizon", "storm", "velvet",   "paper",  "echo",   "last",   "northern", "lonely",  "sweet"};
const char16_t* const kAccented[] = {u"Café",  u"Größe", u"Señorita", u"Été",
                                     u"Sødme", u"Ärger", u"Noël",     u"Déjà"};
const char16_t* const kCjk[] = {u"夜空", u"さくら", u"사랑", u"月光", u"海の声", u"青春", u"微笑", u"星"};
const char* const kGenres[] = {"Rock",    "Pop",   "Jazz",  "Electronic", "Hip-Hop", "Classical",
                               "Folk",    "Metal", "Blues", "Soul",       "Reggae",  "Country",
                               "Ambient", "Punk",  "R&B",   "Latin"};

QString Words(std::mt19937& rng, int least, int most) {
  std::uniform_int_distribution<int> count(least, most), word(0, int(std::size(kWords)) - 1), odd(0, 19);
  QString s;
  const int n = count(rng);
  for (int i = 0; i < n; ++i) {
    if (i) s += u' ';
    const int kind = odd(rng);  // mostly English words, now and then an accented or a CJK one
    QString w = kind == 0   ? QString::fromUtf16(kAccented[rng() % std::size(kAccented)])
                : kind == 1 ? QString::fromUtf16(kCjk[rng() % std::size(kCjk)])
                            : QString::fromLatin1(kWords[word(rng)]);
    if (i == 0 || rng() % 3 == 0) w[0] = w[0].toUpper();
    s += w;
  }
  return s;
}

const char16_t* const kHanWords[] = {u"夜空", u"月光", u"青春", u"微笑", u"愛情", u"城市", u"雨天", u"思念",
                                     u"永遠", u"離開", u"天空", u"回憶", u"星星", u"海洋", u"花開", u"時間",
                                     u"溫柔", u"寂寞", u"晴天", u"故事", u"夢想", u"眼淚", u"擁抱", u"風景",
                                     u"遠方", u"季節", u"心跳", u"黑夜", u"陽光", u"告白", u"再見", u"旅行"};
const char16_t kSurnames[] = u"周林陳王張李劉黃蔡楊吳許鄭謝郭洪曾蕭";
const char16_t kGivenNames[] = u"杰倫俊傑依嘉欣宇華明德志偉婷雅慧玲芳怡君豪翔";

QString HanWords(std::mt19937& rng, int least, int most) {
  std::uniform_int_distribution<int> count(least, most);
  QString s;
  for (int i = count(rng); i > 0; --i) s += QString::fromUtf16(kHanWords[rng() % std::size(kHanWords)]);
  return s;
}

QString HanName(std::mt19937& rng) {
  QString s(QChar(kSurnames[rng() % (std::size(kSurnames) - 1)]));
  for (int i = 1 + int(rng() % 2); i > 0; --i) s += QChar(kGivenNames[rng() % (std::size(kGivenNames) - 1)]);
  return s;
}

// At most `bytes` bytes of UTF-8, cut between characters.
QString CutUtf8(const QString& s, int bytes) {
  QString out;
  int used = 0;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const int n = s[i].unicode() < 0x80 ? 1 : s[i].unicode() < 0x800 ? 2 : 3;
    if (used + n > bytes) break;
    used += n;
    out += s[i];
  }
  return out;
}

// A program folder holding Database.db (absent for the empty player) and the songs' files, hard
// links of one file per playlist (a file system allows only so many links to one file), so that
// the start-up's existence test finds them.
struct Collection {
  QTemporaryDir dir;
  QString full, empty;
  explicit Collection(bool realistic) {
    full = dir.filePath("full");
    empty = dir.filePath("empty");
    QDir().mkpath(full);
    QDir().mkpath(empty);
    if (realistic)
      MakeRealistic();
    else
      MakeAlbumsOfTen();
  }

  // The songs one after the other in 15 lists of 10000, each list's files hard links of its own
  // file.
  struct Lists {
    QTemporaryDir& dir;
    std::vector<std::unique_ptr<PlaylistPage>> pages;
    QByteArray oneBytes;
    void Add(const ItemPtr& e) {
      if (pages.empty() || pages.back()->List.P_Full_Count() == kSongs) {
        const int p = int(pages.size());
        auto page = std::make_unique<PlaylistPage>();
        page->Id = p;
        page->Title = QStringLiteral("List %1").arg(p + 1);
        const QString one = dir.filePath(QStringLiteral("one%1.mp3").arg(p));
        QFile::copy(QStringLiteral(SV_TEST_DATA "/storage/stereo.wav"), one);
        oneBytes = QFile::encodeName(one);
        pages.push_back(std::move(page));
      }
      if (::link(oneBytes.constData(), QFile::encodeName(e->File).constData()) != 0) {
        perror("link");
        std::abort();
      }
      pages.back()->List.ArrAdd(e);
    }
    bool Full() const { return pages.size() == kPages && pages.back()->List.P_Full_Count() == kSongs; }
  };

  void MakeRealistic() {
    const QString music = dir.filePath("M");
    std::mt19937 rng(2027);
    Lists lists{dir, {}, {}};
    std::uniform_int_distribution<int> albumSongs(6, 17);
    QString artist;
    bool han = false;
    int album = 0;
    while (!lists.Full()) {
      if (album % 3 == 0) {  // about three albums an artist
        han = rng() % 4 == 0;
        artist = han ? HanName(rng) : Words(rng, 1, 3);
      }
      const QString albumName = han ? HanWords(rng, 1, 3) : Words(rng, 1, 4);
      const QString year = QString::number(1960 + rng() % 64);
      const QString genre = QString::fromLatin1(kGenres[rng() % std::size(kGenres)]);
      const QString type = rng() % 4 ? QStringLiteral("MP3") : QStringLiteral("FLAC");
      const QString folder =
          QStringLiteral("%1/%2/%3 %4").arg(music, CutUtf8(artist, 30), year, CutUtf8(albumName, 40));
      QDir().mkpath(folder);
      const int songs = albumSongs(rng);
      QStringList titles;
      for (int s = 0; s < songs && !lists.Full(); ++s) {
        QString title;
        do title = han ? HanWords(rng, 1, 4) : Words(rng, 1, 6);
        while (titles.contains(title));
        titles << title;
        auto e = std::make_shared<clsItem>();
        const QString track = QStringLiteral("%1").arg(s + 1, 2, 10, QLatin1Char('0'));
        const QString ext = type.toLower();
        const QString head = QStringLiteral("%1/%2 ").arg(folder, track);
        const int room = 140 - int(head.toUtf8().size()) - int(ext.size()) - 1;
        const QString name = QStringLiteral("%1%2.%3").arg(head, CutUtf8(title, std::max(room, 4)), ext);
        e->File = name;
        e->Title = title;
        e->Artist = artist;
        e->Album = albumName;
        e->Year = year;
        e->Track = track;
        e->Genre = genre;
        e->FileType = type;
        e->FullTitle = clsItem::MakeFullTitle(artist, albumName, year, track, title);
        e->Tag = true;
        e->Time = float(176400u * (120 + rng() % 300));
        e->FileSize = std::int32_t(3000000 + rng() % 9000000);
        e->BitRate = std::int16_t(type == QLatin1String("MP3") ? 320 : 900);
        e->Samples = 44100;
        e->Channel = 2;
        const int bytes = int(e->File.toUtf8().size());
        m_pathBytes += bytes;
        m_shortest = std::min(m_shortest, bytes);
        m_longest = std::max(m_longest, bytes);
        lists.Add(e);
      }
      ++album;
    }
    m_albums = album;
    Save(lists.pages);
  }

  void Save(const std::vector<std::unique_ptr<PlaylistPage>>& pages) {
    std::vector<const PlaylistPage*> view;
    for (const auto& p : pages) view.push_back(p.get());
    ModDatabase::Save(full + QStringLiteral("/Database.db"), view, 0);
  }

  int m_albums = 0, m_shortest = 1 << 30, m_longest = 0;
  double m_pathBytes = 0;

  void MakeAlbumsOfTen() {
    const QString music = dir.filePath("Music");
    std::mt19937 rng(2024);
    std::vector<std::unique_ptr<PlaylistPage>> pages;
    std::vector<const PlaylistPage*> view;
    QString artist, album, year, genre, type, folder;
    for (int p = 0; p < kPages; ++p) {
      auto page = std::make_unique<PlaylistPage>();
      page->Id = p;
      page->Title = QStringLiteral("List %1").arg(p + 1);
      const QString one = dir.filePath(QStringLiteral("one%1.mp3").arg(p));
      QFile::copy(QStringLiteral(SV_TEST_DATA "/storage/stereo.wav"), one);
      const QByteArray oneBytes = QFile::encodeName(one);
      for (int s = 0; s < kSongs; ++s) {
        if (s % kAlbumSongs == 0) {
          if (s % (5 * kAlbumSongs) == 0) artist = Words(rng, 1, 3);  // five albums an artist
          album = Words(rng, 1, 4);
          year = QString::number(1960 + rng() % 64);
          genre = QString::fromLatin1(kGenres[rng() % std::size(kGenres)]);
          type = rng() % 4 ? QStringLiteral("MP3") : QStringLiteral("FLAC");
          folder = QStringLiteral("%1/%2/%3 - %4").arg(music, artist, year, album);
          QDir().mkpath(folder);
        }
        auto e = std::make_shared<clsItem>();
        const QString track = QStringLiteral("%1").arg(s % kAlbumSongs + 1, 2, 10, QLatin1Char('0'));
        const QString title = Words(rng, 1, 6);
        e->File = QStringLiteral("%1/%2 - %3 [%4].%5")
                      .arg(folder, track, title)
                      .arg(p * kSongs + s)
                      .arg(type.toLower());
        if (::link(oneBytes.constData(), QFile::encodeName(e->File).constData()) != 0) {
          perror("link");
          std::abort();
        }
        e->Title = title;
        e->Artist = artist;
        e->Album = album;
        e->Year = year;
        e->Track = track;
        e->Genre = genre;
        e->FileType = type;
        e->FullTitle = clsItem::MakeFullTitle(artist, album, year, track, title);
        e->Tag = true;
        e->Time = float(176400u * (120 + rng() % 300));
        e->FileSize = std::int32_t(3000000 + rng() % 9000000);
        e->BitRate = 320;
        e->Samples = 44100;
        e->Channel = 2;
        page->List.ArrAdd(e);
      }
      view.push_back(page.get());
      pages.push_back(std::move(page));
    }
    ModDatabase::Save(full + QStringLiteral("/Database.db"), view, 0);
  }
};

Collection& Data() {
  static Collection c(false);
  return c;
}

Collection& RealisticData() {
  static Collection c(true);
  return c;
}

struct Figures {
  long rssKb = 0;
  double heapBytes = 0;  // in use by the allocator's count, all its arenas
  double paintMs = 0;
};

// In the child: the player started on `folder`, shown, painted and left idle for a moment.
[[noreturn]] void RunPlayer(const QString& folder, int out) {
  static int argc = 1;
  static char name[] = "bench_memory_widgets";
  static char* argv[] = {name, nullptr};
  QElapsedTimer t;
  t.start();
  qputenv("HOME", QFile::encodeName(folder));  // whatever the player keeps goes beside it
  auto* app = new QApplication(argc, argv);
  auto* settings = new Settings;  // lives as long as the process, as the window does
  settings->Load(folder + QStringLiteral("/Setting.ini"));
  auto* w = new frmMain(*settings);
  FirstPaint watch;
  watch.target = w;
  app->installEventFilter(&watch);
  w->show();
  while (!watch.seen) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  Figures f;
  f.paintMs = t.nsecsElapsed() / 1e6;
  QElapsedTimer idle;
  idle.start();
  while (idle.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  f.rssKb = ResidentKb();
  f.heapBytes = double(mallinfo2().uordblks);
  if (write(out, &f, sizeof f) != sizeof f) _exit(1);
  _exit(0);  // the figures are taken; tearing the window down would only cost time
}

Figures Measure(const QString& folder) {
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  const pid_t child = fork();
  if (child == 0) {
    // A fresh image: a forked copy of this process would count the collection's making as its own.
    close(fds[0]);
    const QByteArray path = QFile::encodeName(folder), fd = QByteArray::number(fds[1]);
    execl("/proc/self/exe", "bench_memory_widgets", "--player", path.constData(), fd.constData(), nullptr);
    _exit(127);
  }
  close(fds[1]);
  Figures f;
  const bool got = read(fds[0], &f, sizeof f) == sizeof f;
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!got) std::abort();
  return f;
}

void RssPerSong(benchmark::State& state, Collection& c) {
  std::vector<double> perSong, heapPerSong, emptyMb, fullMb, emptyMs;
  for (auto _ : state) {
    const Figures empty = Measure(c.empty);
    const Figures full = Measure(c.full);
    state.SetIterationTime(full.paintMs / 1e3);
    perSong.push_back((full.rssKb - empty.rssKb) * 1024.0 / (kPages * kSongs));
    heapPerSong.push_back((full.heapBytes - empty.heapBytes) / (kPages * kSongs));
    emptyMb.push_back(empty.rssKb / 1024.0);
    fullMb.push_back(full.rssKb / 1024.0);
    emptyMs.push_back(empty.paintMs);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  state.counters["bytes_per_song"] = median(perSong);
  state.counters["heap_bytes_per_song"] = median(heapPerSong);
  state.counters["rss_empty_MB"] = median(emptyMb);
  state.counters["rss_full_MB"] = median(fullMb);
  state.counters["startup_empty_ms"] = median(emptyMs);
}

void BM_RssPerSong(benchmark::State& state) { RssPerSong(state, Data()); }
BENCHMARK(BM_RssPerSong)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_RssPerSongRealistic(benchmark::State& state) {
  Collection& c = RealisticData();
  RssPerSong(state, c);
  state.counters["albums"] = c.m_albums;
  state.counters["path_bytes_mean"] = c.m_pathBytes / (kPages * kSongs);
  state.counters["path_bytes_min"] = c.m_shortest;
  state.counters["path_bytes_max"] = c.m_longest;
}
BENCHMARK(BM_RssPerSongRealistic)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("SDL_AUDIODRIVER", "dummy");
  if (argc == 4 && std::strcmp(argv[1], "--player") == 0)
    RunPlayer(QFile::decodeName(argv[2]), std::atoi(argv[3]));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
