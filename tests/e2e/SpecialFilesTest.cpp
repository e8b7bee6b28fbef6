// The player with FIFOs and devices where songs, pictures, lyrics and playlists should be: each
// counts as missing, and the window goes on answering.

#include <sys/stat.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "PlayerSupport.h"

using namespace e2e;

namespace {

// A hang is the fault looked for: one that outlasts this ends the test run with a message rather
// than holding it until the suite's time limit.
class Watchdog {
 public:
  explicit Watchdog(int seconds) {
    m_thread = std::thread([this, seconds] {
      std::unique_lock lock(m_mutex);
      if (!m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_stop; })) {
        std::fprintf(stderr, "the player hung on a special file\n");
        std::abort();
      }
    });
  }
  ~Watchdog() {
    {
      std::lock_guard lock(m_mutex);
      m_stop = true;
    }
    m_done.notify_one();
    m_thread.join();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_done;
  bool m_stop = false;
  std::thread m_thread;
};

bool Fifo(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0; }

}  // namespace

TEST_F(Player, FifosAndDevicesCountAsMissing) {
  const QString music = root + "/music";
  ASSERT_TRUE(Fifo(music + "/cover.jpg"));
  ASSERT_TRUE(Fifo(music + "/01 alpha.lrc"));
  ASSERT_TRUE(QFile::link("/dev/zero", music + "/04 zero.mp3"));
  ASSERT_TRUE(Fifo(root + "/list.m3u"));

  Watchdog watchdog(60);
  auto w = Start();
  AddFolder(*w, music);
  const QStringList files = Files(Page(*w));
  ASSERT_EQ(files.size(), 4);
  const int alpha = int(files.indexOf("01 alpha.wav")), zero = int(files.indexOf("04 zero.mp3"));
  ASSERT_GE(alpha, 0);
  ASSERT_GE(zero, 0);
  QTest::qWait(50);  // the rows are drawn, and their details read

  DoubleClick(Rows(*w), RowPoint(*w, alpha));  // lyrics and picture beside it are FIFOs
  EXPECT_TRUE(StreamActive(*w));
  EXPECT_EQ(Playing(*w), alpha);
  // The device does not decode, as any such file: it is passed over for the next song.
  DoubleClick(Rows(*w), RowPoint(*w, zero));
  EXPECT_EQ(Playing(*w), (zero + 1) % 4);
  EXPECT_TRUE(StreamActive(*w));

  DropFiles(Rows(*w), {root + "/list.m3u"});
  EXPECT_EQ(Page(*w)->List().ListCount(), 4);

  // The window still paints.
  w->update();
  QTest::qWait(50);
  EXPECT_FALSE(w->grab().isNull());
  Exit(w);
}
