#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>

#include "app/DatabaseAutoSave.h"
#include "app/PlaybackClock.h"
#include "app/SaveName.h"
#include "info/LrcState.h"

using PlaybackClock::EndAction;

TEST(PlaybackClock, EndOfSongByMode) {
  struct Case {
    int n, loop;
    bool cue;
    EndAction want;
  } cases[] = {
      {0, 3, false, EndAction::Stop},     {0, 2, true, EndAction::Stop},
      {5, 1, false, EndAction::Stop},     {5, 2, false, EndAction::RepeatWhole},
      {5, 2, true, EndAction::RepeatCue}, {5, 3, false, EndAction::Next},
      {5, 4, true, EndAction::Next},      {5, 0, false, EndAction::None},
      {5, 7, false, EndAction::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlaybackClock::EndOfSong(c.n, c.loop, c.cue), c.want) << c.n << c.loop;
}

TEST(PlaybackClock, EndDetection) {
  // Whole files end when the library stops reporting them active.
  EXPECT_FALSE(PlaybackClock::SongEnded(false, true, 500, 0, 10));
  EXPECT_TRUE(PlaybackClock::SongEnded(false, false, 3, 0, 10));
  // A 200 s CUE track starting at 60 s: its last sample is still its own; the stream has gone
  // on into the next track once past it.
  const unsigned start = 60 * 176400;
  EXPECT_FALSE(PlaybackClock::SongEnded(true, true, 60 + 199.971, start, 200));
  EXPECT_FALSE(PlaybackClock::SongEnded(true, true, 60 + 200, start, 200));
  EXPECT_TRUE(PlaybackClock::SongEnded(true, true, 60 + 200 + 1 / 44100.0, start, 200));
  // Past 2^32 bytes, 6 h 46 min into an image.
  const std::uint64_t late = std::uint64_t(7 * 3600) * 176400;
  EXPECT_FALSE(PlaybackClock::SongEnded(true, true, 7 * 3600 + 100, late, 200));
  EXPECT_TRUE(PlaybackClock::SongEnded(true, true, 7 * 3600 + 200.01, late, 200));
  EXPECT_DOUBLE_EQ(PlaybackClock::SeekValue(true, 7 * 3600 + 15.5, late), 15.5);
  // The last track of an image: the file may end before the clock sees its last tick.
  EXPECT_TRUE(PlaybackClock::SongEnded(true, false, 60 + 199.8, start, 200));
  EXPECT_DOUBLE_EQ(PlaybackClock::SeekValue(true, 75.5, start), 15.5);
  EXPECT_DOUBLE_EQ(PlaybackClock::SeekValue(false, 75.5, start), 75.5);
  EXPECT_TRUE(PlaybackClock::LyricsTickRuns(true, true, false, true));
  EXPECT_FALSE(PlaybackClock::LyricsTickRuns(true, false, false, true));  // hidden or minimised
  EXPECT_FALSE(PlaybackClock::LyricsTickRuns(true, true, true, true));    // CUE track
  EXPECT_FALSE(PlaybackClock::LyricsTickRuns(false, true, false, true));
}

TEST(SaveName, CleaningAndExtension) {
  EXPECT_EQ(SaveName::CleanFileName("a/b:c"), "a_b_c");
  EXPECT_EQ(SaveName::CleanFileName(R"(\/:*?"<>|x.)"), "_________x.");
  EXPECT_EQ(SaveName::FilterPattern(QStringLiteral("M3U8 (UTF-8)播放清單|*.m3u8"), 1), "*.m3u8");
  EXPECT_EQ(SaveName::FilterExtension("*.m3u8"), ".m3u8");
  // The extension typed in any letter case is the extension: it is not added a second time.
  EXPECT_EQ(SaveName::WithExtension("/x/rock.M3U8", ".m3u8"), "/x/rock.M3U8");
  EXPECT_EQ(SaveName::WithExtension("/x/rock.M3u8", ".m3u8"), "/x/rock.M3u8");
  EXPECT_EQ(SaveName::WithExtension("/x/rock.m3u", ".m3u8"), "/x/rock.m3u.m3u8");
  EXPECT_EQ(SaveName::WithExtension("/x/rock.m3u8", ".m3u8"), "/x/rock.m3u8");
  EXPECT_EQ(SaveName::WithExtension("/x/rock", ".m3u8"), "/x/rock.m3u8");
  EXPECT_EQ(SaveName::ReplaceQuestion("/x/rock.M3U8.m3u8"),
            QStringLiteral("rock.M3U8 檔案已存在，要覆蓋它嗎？"));
}

TEST(PlaybackClock, TheClockSleepsUntilTheSeekBarNextChanges) {
  struct Case {
    double value, max;
    int pixels;
    bool spectrum;
    int want;
  } cases[] = {
      {10.0, 300, 472, true, 30},        // a shown spectrum moves on every tick
      {299.7, 300, 472, false, 30},      // the end is near: the tick keeps its pace
      {10.0, 300, 472, false, 489},      // the next pixel (at 16.5 px) comes before 10.5 s
      {10.25, 100000, 472, false, 251},  // the text changes at 10.5 s, a pixel much later
      {10.49, 300, 0, false, 30},        // never faster than the song tick
      {10.5, 300, 0, false, 1000},       // a whole second away: the longest wait
      {std::nan(""), 300, 472, false, 30},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlaybackClock::NextTickMs(c.value, c.max, c.pixels, c.spectrum), c.want)
        << c.value << " " << c.max;
}

// The lyric tick run on a clock of its own over a song: each wake-up shows the lyrics at that
// moment, then sleeps as long as the tick asks. Against the lyrics sampled every millisecond, no
// move (a pixel of the scroll or of the sweep, a new line) may wait longer than one fastest tick
// for its wake-up, and the tick wakes far less often than at the screen's rate when only the
// scroll moves.
TEST(PlaybackClock, TheLyricTickWakesWhenTheLyricsMove) {
  modLrc::LrcState lrc;
  ASSERT_TRUE(lrc.LoadLrcLines({"[00:01]first", "[00:05]second", "[00:05.5]quick", "[00:10]"}));
  auto measure = [](const QString& t) { return 10.0 * t.size(); };
  struct Shown {
    long top, sweep;
    int line;
    bool operator==(const Shown&) const = default;
  };
  auto shownAt = [&](double pos) {
    const auto f = lrc.ShowLrcAt(pos, 300, 200, measure);
    return f ? Shown{std::lround(f->panelTop), std::lround(f->overlayWidth), f->current} : Shown{0, 0, -1};
  };
  auto wakeAfter = [&](double pos) {
    const auto f = lrc.ShowLrcAt(pos, 300, 200, measure);
    const double first = *lrc.SeekTimeOfRow(0);
    return PlaybackClock::LyricsTickMs(f ? lrc.SecondsToNextMove(pos, 300, *f, measure) : first - pos);
  };
  const double end = 25.0;  // the end marker's scroll too
  double perSecond[2] = {};
  for (int karaoke : {0, 1}) {
    SCOPED_TRACE(karaoke ? "karaoke" : "plain");
    lrc.KaraOK = karaoke;
    std::vector<int> wakes;  // ms
    for (int t = 0; t < end * 1000; t += wakeAfter(t / 1000.0)) wakes.push_back(t);
    wakes.push_back(int(end * 1000));
    int latest = 0;
    for (size_t i = 0; i + 1 < wakes.size(); ++i) {
      const Shown shown = shownAt(wakes[i] / 1000.0);
      for (int t = wakes[i] + 1; t < wakes[i + 1]; ++t)
        if (!(shownAt(t / 1000.0) == shown)) {
          latest = std::max(latest, wakes[i + 1] - t);
          break;
        }
    }
    EXPECT_LE(latest, PlaybackClock::LyricsIntervalMs + 1);
    perSecond[karaoke] = double(wakes.size()) / end;
  }
  // The scroll alone: 20 px over 4 s, 0.5 s and 4.5 s, then 2 px a second, against the 62 a
  // second of a tick at the screen's rate. The sweep (50 to 84 px a line) needs more.
  EXPECT_LT(perSecond[0], 6.0);
  EXPECT_GT(perSecond[1], 1.5 * perSecond[0]);
  RecordProperty("wakes_per_second_plain", std::to_string(perSecond[0]));
  RecordProperty("wakes_per_second_karaoke", std::to_string(perSecond[1]));
}

TEST(DatabaseAutoSave, WritesOnlyChangedBytesAfterTheQuietTime) {
  QByteArray current = "A";
  QList<QByteArray> written;
  DatabaseAutoSave save([&] { return [b = current] { return b; }; },
                        [&](const QByteArray& b) {
                          written << b;
                          return true;
                        },
                        30);
  save.SetSaved("A");
  save.Touch();
  EXPECT_FALSE(save.Flush());  // nothing changed: no write
  current = "B";
  save.Touch();
  QElapsedTimer t;
  t.start();
  while (save.Pending() && t.elapsed() < 2000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (t.elapsed() < 20) save.Touch();  // changes keep coming: the wait restarts
  }
  ASSERT_EQ(written, QList<QByteArray>{"B"});
  save.Touch();
  EXPECT_FALSE(save.Flush());
  current = "C";
  save.Touch();
  EXPECT_TRUE(save.Flush());
  EXPECT_EQ(written.last(), "C");
  EXPECT_EQ(save.Writes(), 2);
}

TEST(DatabaseAutoSave, BuildsAndWritesOnTheWorkerFromTheSnapshotTakenAtItsTime) {
  // The snapshot is what the playlists were when the time came; the bytes are built and written
  // elsewhere while this thread goes on changing the playlists.
  QByteArray current = "A";
  const std::thread::id windowThread = std::this_thread::get_id();
  std::thread::id builtOn, writtenOn;
  bool snapped = false;
  QList<QByteArray> written;
  DatabaseAutoSave save(
      [&] {
        snapped = true;
        return [b = current, &builtOn] {
          builtOn = std::this_thread::get_id();
          return b;
        };
      },
      [&](const QByteArray& b) {
        writtenOn = std::this_thread::get_id();
        written << b;
        return true;
      },
      10);
  QList<bool> finished;
  QObject::connect(&save, &DatabaseAutoSave::Finished, [&](bool w) { finished << w; });
  save.SetSaved("A");
  current = "B";
  save.Touch();
  QElapsedTimer t;
  t.start();
  while (finished.isEmpty() && t.elapsed() < 2000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (snapped) current = "C";  // changed after the snapshot, perhaps while the worker builds
  }
  ASSERT_EQ(finished, QList<bool>{true});
  EXPECT_EQ(written, QList<QByteArray>{"B"});
  EXPECT_NE(builtOn, windowThread);
  EXPECT_NE(writtenOn, windowThread);
  // The exit writes the change made since, and nothing when nothing changed.
  EXPECT_TRUE(save.SaveAtExit());
  EXPECT_FALSE(save.SaveAtExit());
  EXPECT_EQ(written, (QList<QByteArray>{"B", "C"}));
}

TEST(DatabaseAutoSave, ExitComparesWithTheBytesTheWorkerRemembered) {
  QByteArray current = "loaded";
  int writes = 0;
  DatabaseAutoSave save([&] { return [b = current] { return b; }; },
                        [&](const QByteArray&) {
                          ++writes;
                          return true;
                        });
  // Without anything known the exit writes; once the start-up bytes are known it does not.
  EXPECT_TRUE(save.SaveAtExit());
  save.SetSavedFrom([b = current] { return b; });
  EXPECT_FALSE(save.SaveAtExit());
  current = "changed";
  EXPECT_TRUE(save.SaveAtExit());
  EXPECT_FALSE(save.SaveAtExit());
  EXPECT_EQ(writes, 2);
  // A failed write leaves the old bytes as what the file holds: the next exit tries again.
  int attempts = 0;
  DatabaseAutoSave failing([&] { return [b = current] { return b; }; },
                           [&](const QByteArray&) {
                             ++attempts;
                             return false;
                           });
  failing.SetSaved("old");
  EXPECT_FALSE(failing.SaveAtExit());
  EXPECT_FALSE(failing.SaveAtExit());
  EXPECT_EQ(attempts, 2);
}
