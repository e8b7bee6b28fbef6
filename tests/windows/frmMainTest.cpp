#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/DatabaseAutoSave.h"
#include "app/Settings.h"
#include "audio/AudioLibrary.h"
#include "audio/AudioTestSupport.h"
#include "audio/ModBass.h"
#include "controls/ModMenu.h"
#include "controls/ModTextMove.h"
#include "controls/PictureBox.h"
#include "controls/clsNotifyIcon.h"
#include "controls/clsProgress.h"
#include "controls/clsTextEdit.h"
#include "info/modLrc.h"
#include "model/clsItem.h"
#include "playback/PlayMode.h"
#include "windows/ProgramFolderTest.h"
#include "windows/TagReadAhead.h"
#include "windows/clsPlayList.h"
#include "windows/frmMain.h"
#include "windows/frmMainDialogs.h"
#include "windows/frmPlayList.h"

namespace {

class MainWindowTest : public ProgramFolderTest {
 protected:
  std::unique_ptr<frmMain> Open() {
    auto w = std::make_unique<frmMain>(settings);
    EXPECT_TRUE(w->ok());
    return w;
  }
  static void Quit(std::unique_ptr<frmMain>& w) {
    w->ExitRequested = true;
    w->close();
    w.reset();
  }
};

QRgb Px(PictureBox* b, int x, int y) { return b->Image().pixel(x, y) & 0xFFFFFF; }

// Leftmost column holding a pixel of exactly this colour, -1 when none.
int LeftmostColumn(const QImage& img, QRgb rgb) {
  for (int x = 0; x < img.width(); ++x)
    for (int y = 0; y < img.height(); ++y)
      if ((img.pixel(x, y) & 0xFFFFFF) == rgb) return x;
  return -1;
}

const QString kSong = QStringLiteral(SV_TEST_DATA "/audio/stereo44.wav");

}  // namespace

TEST_F(MainWindowTest, LayoutAtClientWidth600AndTheMinimum) {
  auto w = Open();
  w->resize(600, 500);
  EXPECT_EQ(w->TitleStrip()->width(), 499);
  EXPECT_EQ(w->SeekBar()->hWnd()->geometry(), QRect(10, 166, 474, 15));
  EXPECT_EQ(w->VolumeBar()->hWnd()->x(), 489);
  EXPECT_DOUBLE_EQ(w->Areas().Shape1.width(), 242.25);
  EXPECT_EQ(w->PlayListArea()->geometry(), QRect(12, 214, 576, 500 - 248));
  EXPECT_EQ(w->Button(7)->geometry(), QRect(545, 473, 45, 22));
  // Below 8500 × 7000 twips the window snaps back to that size.
  w->resize(200, 150);
  const double tpp = w->TwipsPerPixel();
  EXPECT_GE(w->width() * tpp, 8500);
  EXPECT_GE(w->height() * tpp, 7000);
  EXPECT_LT((w->width() - 1) * tpp, 8500);
  Quit(w);
}

TEST_F(MainWindowTest, FreshStartPlacementAndIdleDisplay) {
  auto w = Open();
  const double tpp = w->TwipsPerPixel();
  // 3500 × 3500 at (100, 100) twips, enlarged to the minimum.
  EXPECT_NEAR(w->x() * tpp, 100, tpp);
  EXPECT_NEAR(w->y() * tpp, 100, tpp);
  EXPECT_NEAR(w->width() * tpp, 8500, tpp);
  EXPECT_NEAR(w->height() * tpp, 7000, tpp);
  EXPECT_EQ(w->windowTitle(), "Sonvale");
  EXPECT_FALSE(w->SeekBar()->Enabled());
  EXPECT_FALSE(w->SongTimer().isActive());
  EXPECT_FALSE(w->Button(0)->isHidden());
  EXPECT_TRUE(w->Button(1)->isHidden());
  // The title twice: grey 555555, and 777777 over it.
  const QImage song = w->SongArea()->Image();
  EXPECT_GE(LeftmostColumn(song, 0x555555), 0);
  EXPECT_GE(LeftmostColumn(song, 0x777777), 0);
  EXPECT_EQ(w->PlayList()->Count(), 1);
  Quit(w);
}

TEST_F(MainWindowTest, PlacementFromSettingsIsCentredWhenOffScreenAndKeptUnderAMaximisedWindow) {
  settings.Set(&Settings::Width, 0);
  settings.Set(&Settings::Height, 9000);
  settings.Set(&Settings::Top, double(-50));
  settings.Set(&Settings::Left, double(1500));
  auto w = Open();
  const double tpp = w->TwipsPerPixel();
  EXPECT_NEAR(w->height() * tpp, 9000, tpp);
  EXPECT_NEAR(w->x() * tpp, 1500, tpp);
  const QRect screen = w->screen()->geometry();
  EXPECT_NEAR(w->y(), (screen.height() - w->height()) / 2.0, 1.5);
  const QRect normal = w->geometry();
  w->show();
  w->showMaximized();
  Quit(w);
  // Maximised: the place under it is written, the one a restore goes back to.
  EXPECT_EQ(settings.IniRead("Windows", "Maximized", ""), "1");
  EXPECT_EQ(settings.IniRead("Windows", "Top", ""), QString::number(std::lround(normal.y() * tpp)));
  EXPECT_EQ(settings.IniRead("Windows", "Width", ""), QString::number(std::lround(normal.width() * tpp)));
}

TEST_F(MainWindowTest, SongTextStartsBesideThePictureOrAtTheLeft) {
  auto w = Open();
  clsItem e;
  e.Title = "Title";
  e.Track = "03";
  e.Album = "Album";
  e.Artist = "Artist";
  w->SetNowPlaying(e);
  w->DrawSongInfo();
  const int bare = LeftmostColumn(w->SongArea()->Image(), 0xFFFFFF);
  EXPECT_GE(bare, 5);
  EXPECT_LT(bare, 30);
  w->ImageArea()->show();
  w->DrawSongInfo();
  EXPECT_GE(LeftmostColumn(w->SongArea()->Image(), 0xFFFFFF), 130);
  w->ShowIdle();
  EXPECT_TRUE(w->ImageArea()->isHidden());
  EXPECT_EQ(LeftmostColumn(w->SongArea()->Image(), 0xFFFFFF), -1);
  Quit(w);
}

TEST_F(MainWindowTest, ButtonLooksAndThePlayModeCaption) {
  auto w = Open();
  struct Case {
    frmMain::Look look;
    QRgb frame, back;
  } cases[] = {{frmMain::Look::Normal, 0x555555, 0x222222},
               {frmMain::Look::Hover, 0xBBBBBB, 0x333333},
               {frmMain::Look::Pressed, 0xFFFFFF, 0x444444}};
  PictureBox* b = w->Button(5);
  for (const Case& c : cases) {
    w->DrawButton(5, c.look);
    EXPECT_EQ(Px(b, 0, 0), c.frame);
    EXPECT_EQ(Px(b, b->width() - 1, b->height() - 1), c.frame);
    EXPECT_EQ(Px(b, 2, 2), c.back);
  }
  // No mode chosen yet: no caption; one click sets 關閉循環, drawn at the next redraw.
  settings.LoopIndex = PlayMode::NoneChosen;
  w->DrawButton(5, frmMain::Look::Normal);
  EXPECT_EQ(LeftmostColumn(b->Image().copy(1, 1, b->width() - 2, b->height() - 2), 0x777777), -1);
  const int cycle[] = {1, 2, 3, 4, 1};
  for (int want : cycle) {
    w->cmdPlay_Click(5);
    EXPECT_EQ(settings.LoopIndex, want);
  }
  EXPECT_EQ(settings.IniRead("Setting", "LoopIndex", ""), "1");
  w->DrawButton(5, frmMain::Look::Normal);
  int textPixels = 0;
  for (int x = 1; x < b->width() - 1; ++x)
    for (int y = 1; y < b->height() - 1; ++y) textPixels += Px(b, x, y) != 0x222222;
  EXPECT_GT(textPixels, 20);
  Quit(w);
}

TEST_F(MainWindowTest, MenuIdentifiersAndMarks) {
  auto w = Open();
  QMenu* shown = nullptr;
  QStringList texts;
  QList<int> ids;
  int answer = 0;
  w->Menu().SetShowHook([&](QMenu* m) {
    shown = m;
    texts.clear();
    ids.clear();
    for (int i = 0; i < m->actions().size(); ++i) {
      texts << m->actions()[i]->text();
      ids << ModMenu::ItemId(m, i);
    }
    return answer;
  });
  auto checkedIn = [](QMenu* m) {
    QList<int> out;
    for (int i = 0; i < m->actions().size(); ++i)
      if (m->actions()[i]->isChecked()) out << i;
    return out;
  };

  // Tray: volume submenu with its radio mark, then the commands 12..18.
  ModBass::SetVolume(w->audio(), 2000);
  answer = 6;  // "50 %"
  w->ShowTrayMenu();
  EXPECT_EQ(texts.first(), "設定音量");
  EXPECT_EQ(ids.mid(1), (QList<int>{12, 13, 14, 15, 16, 0, frmMain::kDesktopLyricsId, 0, 17, 18}));
  EXPECT_EQ(settings.SavedVolume, 5000);
  QList<int> volumeMarks;
  w->Menu().SetShowHook([&](QMenu* m) {
    volumeMarks = checkedIn(m->actions()[0]->menu());
    return 0;
  });
  w->ShowTrayMenu();
  EXPECT_EQ(volumeMarks, QList<int>{5});
  // A drag to 1050 is no menu entry: the previous mark stays.
  ModBass::SetVolume(w->audio(), 1050);
  w->ShowTrayMenu();
  EXPECT_EQ(volumeMarks, QList<int>{5});

  // Equaliser: no mark at 0, then the entry IndexEQ - 1.
  QList<int> eqMarks;
  int eqCount = 0;
  w->Menu().SetShowHook([&](QMenu* m) {
    eqMarks = checkedIn(m);
    eqCount = m->actions().size();
    return 0;
  });
  settings.IndexEQ = 0;
  w->ShowEqualizerMenu();
  EXPECT_EQ(eqCount, 12);
  EXPECT_TRUE(eqMarks.isEmpty());
  settings.IndexEQ = 4;
  w->ShowEqualizerMenu();
  EXPECT_EQ(eqMarks, QList<int>{3});

  // Main menu with its options submenu; option 5 toggles the spectrum even while stopped.
  QList<int> optionMarks;
  w->Menu().SetShowHook([&](QMenu* m) {
    ids.clear();
    for (int i = 0; i < m->actions().size(); ++i) ids << ModMenu::ItemId(m, i);
    QMenu* sub = m->actions().last()->menu();
    optionMarks = sub ? checkedIn(sub) : QList<int>{-1};
    return 5;
  });
  settings.MSN = 1;
  settings.Vis = 0;
  settings.Resume = 0;
  w->ShowMainMenu();
  // 30: 復原, greyed with nothing to take back
  EXPECT_EQ(ids, (QList<int>{1, 2, 0, 3, 30, 0, frmMain::kDesktopLyricsId, 0}));
  // Translations are shown and the tags' capitals kept unless turned off.
  EXPECT_EQ(optionMarks, (QList<int>{0, 3, 4}));
  EXPECT_EQ(settings.Vis, 1);
  EXPECT_TRUE(w->SeekBar()->EnabledVis());
  EXPECT_EQ(settings.IniRead("Setting", "Vis", ""), "1");
  Quit(w);
  (void)shown;
}

TEST_F(MainWindowTest, SaveFlowKeepsAnExtensionTypedInCapitalsAndAsksBeforeReplacing) {
  auto w = Open();
  frmPlayList* page = w->PlayList()->GetOne(0);
  page->Core().AddFile(kSong);
  w->PlayList()->SetName(0, "Rock/Pop");
  w->PlayList()->ClickID = 0;
  QStringList asked;
  QStringList titles, names;
  QStringList answers = {dir.filePath("rock.M3U8"), dir.filePath("rock.M3U8"), ""};
  w->dialogs().SaveHook = [&](const QString& filter, const QString& title, const QString& name) {
    EXPECT_EQ(filter, QStringLiteral("M3U8 (UTF-8)播放清單|*.m3u8"));
    titles << title;
    names << name;
    return answers.takeFirst();
  };
  w->dialogs().MessageHook = [&](const QString& text, bool) {
    asked << text;
    return false;  // No: back to the dialog
  };
  w->SaveTab(0);
  EXPECT_TRUE(QFile::exists(dir.filePath("rock.M3U8")));
  EXPECT_FALSE(QFile::exists(dir.filePath("rock.M3U8.m3u8")));
  EXPECT_TRUE(asked.isEmpty());
  EXPECT_EQ(titles.value(0), QStringLiteral("儲存 ( Rock/Pop )"));
  EXPECT_EQ(names.value(0), "Rock_Pop");
  w->SaveTab(0);  // exists: asked, No, dialog again, dismissed
  EXPECT_EQ(asked, QStringList{QStringLiteral("rock 檔案已存在，要覆蓋它嗎？")});
  EXPECT_EQ(titles.size(), 3);
  Quit(w);
}

TEST_F(MainWindowTest, StartAndExitKeepPlaylistsRatingsAndActiveTab) {
  auto w = Open();
  ASSERT_TRUE(w->PlayList()->Create(-1));
  w->PlayList()->SetName(0, "First");
  w->PlayList()->SetName(1, "Second");
  for (int p = 0; p < 2; ++p) {
    auto& core = w->PlayList()->GetOne(p)->Core();
    core.AddFile(kSong);
    core.AddFile(QStringLiteral(SV_TEST_DATA "/audio/cbr.mp3"));
    core.List.P_Full_Item(1)->Rating = std::int16_t(3 + p);
  }
  w->PlayList()->Activate(1);
  w->hide();  // quitting from the tray saves as well
  Quit(w);
  ASSERT_TRUE(QFile::exists(dir.filePath("Database.db")));

  auto again = Open();
  ASSERT_EQ(again->PlayList()->Count(), 2);
  EXPECT_EQ(again->PlayList()->ActiveID(), 1);
  EXPECT_EQ(again->PlayList()->Name(0), "First");
  EXPECT_EQ(again->PlayList()->Name(1), "Second");
  for (int p = 0; p < 2; ++p) {
    auto& list = again->PlayList()->GetOne(p)->Core().List;
    ASSERT_EQ(list.ListCount(), 2);
    EXPECT_EQ(list.P_Full_Item(0)->File, kSong);
    EXPECT_EQ(list.P_Full_Item(1)->Rating, 3 + p);
  }
  Quit(again);
}

TEST_F(MainWindowTest, ExitLeavesAnUnchangedDatabaseAloneAndSavesAChange) {
  const QByteArray db = QFile::encodeName(dir.filePath("Database.db"));
  auto stamp = [&] {
    struct stat st {};
    EXPECT_EQ(::stat(db.constData(), &st), 0);
    return std::pair(st.st_ino, std::pair(st.st_mtim.tv_sec, st.st_mtim.tv_nsec));
  };
  // A session that shows its window, learns what the file holds and reads the missing details
  // before it exits.
  auto session = [&](const std::function<void(frmMain&)>& change) {
    auto w = Open();
    w->show();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return w->AutoSave()->KnowsSaved() && w->PlayList()->ReadAhead().Idle(); }, 5000));
    change(*w);
    Quit(w);
  };
  {
    auto w = Open();
    w->PlayList()->GetOne(0)->Core().AddFile(kSong);  // saved before its details were read
    Quit(w);
  }
  const auto unread = stamp();
  // The details read ahead at start-up are a change the exit saves, and the next exit has none.
  session([](frmMain&) {});
  const auto read = stamp();
  EXPECT_NE(read.first, unread.first);
  session([](frmMain&) {});
  EXPECT_EQ(stamp(), read);
  session([](frmMain& w) { w.PlayList()->GetOne(0)->Core().List.P_Full_Item(0)->Rating = 4; });
  EXPECT_NE(stamp().first, read.first);
  auto w = Open();
  const clsItem& e = *w->PlayList()->GetOne(0)->Core().List.P_Full_Item(0);
  EXPECT_EQ(e.Rating, 4);
  EXPECT_TRUE(e.Tag);
  Quit(w);
}

TEST_F(MainWindowTest, CloseWithoutExitHidesToTheTray) {
  auto w = Open();
  w->TrayIcon()->AvailableHook = [] { return true; };
  w->show();
  w->ExitRequested = false;
  w->close();
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(QFile::exists(dir.filePath("Database.db")));  // nothing unloaded
  w->ToggleWindow();
  EXPECT_TRUE(w->isVisible());
  Quit(w);
  EXPECT_TRUE(QFile::exists(dir.filePath("Database.db")));
}

// Hidden with no notification area there would be no way back: the window is minimised instead,
// and the place it had is still what the exit saves.
TEST_F(MainWindowTest, WithoutATrayTheTrayCommandsMinimiseAndThePlacementIsStillSaved) {
  auto w = Open();
  w->TrayIcon()->AvailableHook = [] { return false; };
  w->show();
  w->setGeometry(40, 50, 700, 600);
  const double tpp = w->TwipsPerPixel();
  const QRect placed = w->geometry();
  w->ExitRequested = false;
  w->close();
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->isMinimized());
  EXPECT_FALSE(w->TrayIcon()->Shown());
  EXPECT_FALSE(QFile::exists(dir.filePath("Database.db")));  // nothing unloaded
  w->ToggleWindow();                                         // the tray menu's command, twice over
  EXPECT_TRUE(w->isVisible());
  w->cmdPlay_Click(11);
  EXPECT_TRUE(w->isVisible());
  Quit(w);
  EXPECT_TRUE(QFile::exists(dir.filePath("Database.db")));
  EXPECT_EQ(settings.IniRead("Windows", "Width", ""), QString::number(std::lround(placed.width() * tpp)));
  EXPECT_EQ(settings.IniRead("Windows", "Top", ""), QString::number(std::lround(placed.y() * tpp)));
}

namespace {
template <class Pred>
bool WaitFor(Pred done, int ms = 4000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}
}  // namespace

TEST_F(MainWindowTest, EndOfSongByPlayMode) {
  struct Case {
    int loop;
    bool emptyTab;
    const char* want;  // "idle", "next", "same"
  } cases[] = {
      {1, false, "idle"}, {3, false, "next"}, {2, false, "same"}, {3, true, "idle"}, {0, false, "stays"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loop);
    settings.LoopIndex = c.loop;
    QFile::remove(dir.filePath("Database.db"));  // each case starts with one empty tab
    auto w = Open();
    frmPlayList* page = w->PlayList()->GetOne(0);
    page->Core().AddFile(kSong);
    page->Core().AddFile(kSong);
    page->PopuLationFinish();
    page->PlayRow(0);
    const auto first = w->audio().CurrentStream;
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(w->SongTimer().isActive());
    if (c.emptyTab) w->PlayList()->Create(-1);
    const std::string want = c.want;
    if (want == "idle") {
      EXPECT_TRUE(WaitFor([&] { return w->audio().CurrentStream == 0; }));
      EXPECT_FALSE(w->SongTimer().isActive());
      EXPECT_EQ(w->windowTitle(), "Sonvale");
    } else if (want == "next") {
      EXPECT_TRUE(WaitFor([&] { return page->Core().List.IndexOfPlaying() == 1; }));
      EXPECT_NE(w->audio().CurrentStream, 0u);
    } else {
      // Played again without reopening: the same stream, the same row, active once more.
      QElapsedTimer t;
      t.start();
      while (t.elapsed() < 600) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      EXPECT_EQ(w->audio().CurrentStream, first);
      EXPECT_EQ(page->Core().List.IndexOfPlaying(), 0);
      EXPECT_TRUE(w->SongTimer().isActive());
      if (want == "same") {
        // Each end restarts it: it keeps coming back to playing.
        EXPECT_TRUE(WaitFor(
            [&] { return w->audio().Library().ChannelIsActive(first) == AudioLibrary::Playing; }, 300));
      } else {
        // Never chosen a mode: the ended song stays shown, the seek bar at its end.
        EXPECT_EQ(w->audio().Library().ChannelIsActive(first), AudioLibrary::Stopped);
        EXPECT_NE(w->windowTitle(), "Sonvale");
        EXPECT_NEAR(w->SeekBar()->Value(), 0.1, 0.02);  // the fixture's length
      }
    }
    w->ShowIdle();
    Quit(w);
  }
}

TEST_F(MainWindowTest, AFileThatDoesNotPlayIsSkippedInThePlayModesOrderOnceRoundTheList) {
  QFile(dir.filePath("01.mp3")).open(QIODevice::WriteOnly);  // empty
  {
    QFile text(dir.filePath("x.mp3"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray("not a song, only some text\n").repeated(64));
  }
  const QString bad0 = dir.filePath("01.mp3"), bad1 = dir.filePath("x.mp3");
  struct Case {
    const char* what;
    int loop;
    QStringList files;
    std::vector<int> shuffle;  // the page's order in shuffle mode
    int plays;                 // the row that plays, -1 none
    int skipped;               // the captions that say a row was passed over
  } cases[] = {
      {"in list order", 3, {bad0, bad1, kSong, kSong}, {}, 2, 2},
      {"in shuffle order", 4, {bad0, bad1, kSong, kSong}, {0, 3, 1, 2}, 3, 1},
      {"only broken files: stopped after one round", 3, {bad0, bad1, bad0}, {}, -1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings.LoopIndex = c.loop;
    QFile::remove(dir.filePath("Database.db"));
    auto w = Open();
    frmPlayList* page = w->PlayList()->GetOne(0);
    for (const QString& f : c.files) page->Core().AddFile(f);
    page->PopuLationFinish();
    ASSERT_EQ(page->List().ListCount(), int(c.files.size()));
    if (!c.shuffle.empty()) page->SetShuffleOrder(c.shuffle);
    page->PlayRow(0);
    const QStringList skips = w->TextMove().Captions.filter(QStringLiteral("略過 > "));
    EXPECT_EQ(skips.size(), c.skipped) << w->TextMove().Captions.join(" | ").toStdString();
    EXPECT_TRUE(skips.isEmpty() || skips.front().startsWith(QStringLiteral("略過 > 01.mp3：空的檔案")));
    EXPECT_FALSE(page->UnplayableReason(bad0).isEmpty());
    if (c.plays >= 0) {
      EXPECT_EQ(page->List().IndexOfPlaying(), c.plays);
      ASSERT_NE(w->audio().CurrentStream, 0u);
      EXPECT_EQ(w->audio().Library().StreamFileName(w->audio().CurrentStream), kSong);
      EXPECT_TRUE(w->SongTimer().isActive());
      EXPECT_TRUE(w->TextMove().Captions.front().startsWith(QStringLiteral("播放 > ")));
      EXPECT_TRUE(page->UnplayableReason(kSong).isEmpty());
    } else {
      EXPECT_EQ(w->audio().CurrentStream, 0u);
      EXPECT_EQ(w->windowTitle(), "Sonvale");
      EXPECT_EQ(w->TextMove().Captions.size(), c.skipped);
    }
    w->ShowIdle();
    Quit(w);
  }
}

TEST_F(MainWindowTest, PlayingWakesAndRepaintsOnlyForWhatTheScreenShows) {
  // Five minutes of quiet at a low rate (a small file): the bar's 472 pixels move every 0.64 s
  // and its time text every second, so about four changes in two seconds, against 66 ticks of
  // the 30 ms clock.
  const QString song = dir.filePath("long.wav");
  ASSERT_TRUE(audiotest::WriteWav(song, 2000, 1, 2000 * 300, [](int, int) { return 0.0; }));
  settings.Vis = 0;
  auto w = Open();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  frmPlayList* page = w->PlayList()->GetOne(0);
  page->Core().AddFile(song);
  page->PopuLationFinish();
  page->PlayRow(0);
  ASSERT_NE(w->audio().CurrentStream, 0u);
  EXPECT_FALSE(w->LyricsTimer().isActive());  // no lyrics: nothing for the lyric tick to do
  clsProgress* seek = w->SeekBar();
  int ticks = 0, stale = 0, checks = 0, captionTicks = 0, steps = 0;
  // After every tick the bar shows what a full repaint would show now: nothing skipped was due.
  QObject::connect(&w->SongTimer(), &QTimer::timeout, w.get(), [&] {
    ++ticks;
    const QImage shown = seek->hWnd()->Image().copy();
    seek->PaintMe();
    ++checks;
    if (seek->hWnd()->Image() != shown) ++stale;
  });
  QObject::connect(&w->CaptionTimer(), &QTimer::timeout, w.get(), [&] { ++captionTicks; });
  auto play = [&](int ms) {
    ticks = stale = checks = captionTicks = 0;
    const int before = seek->Repaints(), stepsBefore = seek->SpectrumSteps();
    QTest::qWait(ms);
    steps = seek->SpectrumSteps() - stepsBefore - (settings.Vis ? checks : 0);
    return seek->Repaints() - before - checks;
  };
  const int quiet = play(2000);
  EXPECT_LE(quiet, 8);
  EXPECT_GE(quiet, 2);
  EXPECT_LE(ticks, 10);
  EXPECT_EQ(stale, 0);
  EXPECT_LE(captionTicks, 2);  // the caption rests for five seconds
  // The spectrum steps on every tick while it is on the screen, and not at all once it is not.
  // Silence soon brings its peaks to rest; from then on a step moves nothing and repaints
  // nothing, and the bar still shows what a full repaint shows.
  settings.Vis = 1;
  seek->SetEnabledVis(true);
  w->WakeSongTimer();
  // (Counted against the ticks that came, so that a loaded machine's late timers do not matter.)
  play(1000);
  EXPECT_GE(ticks, 5);
  EXPECT_GE(steps, ticks - 1);
  const int resting = play(2000);
  EXPECT_GE(ticks, 10);
  EXPECT_GE(steps, ticks - 1);
  EXPECT_LE(resting, 8);
  EXPECT_EQ(stale, 0);
  w->hide();
  play(100);
  EXPECT_LE(play(2000), 8);
  EXPECT_LE(ticks, 10);
  Quit(w);
}

TEST_F(MainWindowTest, WithTheSpectrumOnTheLyricScrollRidesOnTheSongTick) {
  // A row every half second glides 40 pixels a second: with the spectrum keeping the song tick at
  // its own pace, those moves are shown by that tick and the lyric tick never wakes by itself.
  const QString song = dir.filePath("sung.wav");
  ASSERT_TRUE(audiotest::WriteWav(song, 2000, 1, 2000 * 60, [](int, int) { return 0.0; }));
  QByteArray lrc;
  for (int i = 0; i < 100; ++i)
    lrc += QStringLiteral("[00:%1]line %2\n").arg(0.5 * i, 5, 'f', 2, u'0').arg(i).toUtf8();
  QFile f(modLrc::LrcPathOf(song));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(lrc);
  f.close();
  settings.Vis = 1;
  auto w = Open();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  frmPlayList* page = w->PlayList()->GetOne(0);
  page->Core().AddFile(song);
  page->PopuLationFinish();
  page->PlayRow(0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->Lyrics().LrcLoaded && w->LyricsTimer().isActive(); }, 3000));
  ASSERT_TRUE(w->SeekBar()->SpectrumShown());
  int songTicks = 0, lyricWakes = 0;
  QSet<int> tops;
  QObject::connect(&w->SongTimer(), &QTimer::timeout, w.get(), [&] {
    ++songTicks;
    tops.insert(w->LyricPanel()->y());
  });
  QObject::connect(&w->LyricsTimer(), &QTimer::timeout, w.get(), [&] { ++lyricWakes; });
  QTest::qWait(1500);
  EXPECT_GE(songTicks, 10);
  EXPECT_GE(tops.size(), songTicks / 2);  // the panel moved on most song ticks
  EXPECT_LE(lyricWakes * 5, songTicks);
  Quit(w);
}

TEST_F(MainWindowTest, TabMenuNewDeleteWithItsQuestionAndRenameToEmpty) {
  auto w = Open();
  w->show();
  QStringList texts;
  QList<int> ids;
  int answer = 1;
  w->Menu().SetShowHook([&](QMenu* m) {
    texts.clear();
    ids.clear();
    for (int i = 0; i < m->actions().size(); ++i) {
      texts << m->actions()[i]->text();
      ids << ModMenu::ItemId(m, i);
    }
    return answer;
  });
  w->ShowTabMenu();
  EXPECT_EQ(texts, (QStringList{"新增播放清單", "刪除播放清單", "儲存播放清單", "同步資料夾…"}));
  EXPECT_EQ(ids, (QList<int>{1, 2, 3, 4}));
  ASSERT_EQ(w->PlayList()->Count(), 2);

  // Delete asks first, in a real message box captioned with the program's title; No keeps the
  // tab, Yes deletes the one last pressed.
  answer = 2;
  w->PlayList()->SetName(1, "Second");
  w->PlayList()->ClickID = 1;
  QStringList seen;
  QMessageBox::StandardButton reply = QMessageBox::No;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    seen << box->windowTitle() + "|" + box->text();
    box->button(reply)->click();
  });
  poll.start();
  w->ShowTabMenu();
  EXPECT_EQ(w->PlayList()->Count(), 2);
  reply = QMessageBox::Yes;
  w->ShowTabMenu();
  poll.stop();
  ASSERT_EQ(w->PlayList()->Count(), 1);
  EXPECT_NE(w->PlayList()->Name(0), "Second");
  EXPECT_EQ(seen, QStringList(2, QStringLiteral("Sonvale|您確定要刪除這個播放清單嗎？")));

  // Enter applies any text, also an empty one.
  w->BeginRename(0);
  ASSERT_EQ(w->RenameIndex(), 0);
  QLineEdit* edit = w->RenameEdit()->Edit();
  edit->clear();
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(w->PlayList()->Name(0), QString());
  EXPECT_TRUE(w->RenameBox()->isHidden());
  Quit(w);
}

TEST_F(MainWindowTest, MaximiseButtonSwapsItsGlyphAndRedrawsTheSongArea) {
  auto w = Open();
  w->show();
  PictureBox* b = w->Button(9);
  const QImage normal = b->Image();
  w->cmdPlay_Click(9);
  ASSERT_TRUE(w->isMaximized());
  // The offscreen platform does not carry a maximise out; do what a window manager would.
  w->setGeometry(w->screen()->availableGeometry());
  w->setWindowState(Qt::WindowMaximized);
  ASSERT_TRUE(w->Maximised());
  EXPECT_NE(b->Image(), normal);               // two squares in place of the single glyph
  EXPECT_EQ(Px(b, 2, 2), 0x222222u);           // drawn in its normal look
  const QImage song = w->SongArea()->Image();  // the idle title at the new width
  EXPECT_EQ(song.width(), w->SongArea()->width());
  EXPECT_GE(LeftmostColumn(song, 0x777777), 0);
  w->cmdPlay_Click(9);
  EXPECT_FALSE(w->isMaximized());
  EXPECT_EQ(b->Image(), normal);
  Quit(w);
}

// Without a window manager the request to maximise leaves the window where it is: the button
// keeps its maximise glyph and the minimum size still holds.
TEST_F(MainWindowTest, AMaximiseThatDidNotHappenKeepsTheGlyphAndTheMinimumSize) {
  auto w = Open();
  w->show();
  PictureBox* b = w->Button(9);
  const QImage normal = b->Image();
  w->cmdPlay_Click(9);
  ASSERT_TRUE(w->isMaximized());
  EXPECT_FALSE(w->Maximised());  // the offscreen platform, like a bare X server, left it as it was
  EXPECT_EQ(b->Image(), normal);
  // Sized from outside to less than the minimum while still asked to be maximised.
  w->setMinimumSize(0, 0);
  w->setGeometry(20, 20, 300, 200);
  w->setWindowState(Qt::WindowMaximized);
  ASSERT_TRUE(w->isMaximized());
  const double tpp = w->TwipsPerPixel();
  EXPECT_GE(w->width(), MainLayout::MinimumPixels(MainLayout::MinWidthTwips, tpp));
  EXPECT_GE(w->height(), MainLayout::MinimumPixels(MainLayout::MinHeightTwips, tpp));
  EXPECT_EQ(b->Image(), normal);
  Quit(w);
}

TEST_F(MainWindowTest, AlbumArtAreaShowsOnlyAFoundPicture) {
  auto w = Open();
  QDir().mkpath(dir.filePath("art"));
  QImage red(40, 20, QImage::Format_RGB32);
  red.fill(QColor(255, 0, 0));
  ASSERT_TRUE(red.save(dir.filePath("art/Cover.png")));
  ASSERT_TRUE(QFile::copy(kSong, dir.filePath("art/song.wav")));
  w->ShowAlbumArt(dir.filePath("art/song.wav"));
  PictureBox* art = w->ImageArea();
  EXPECT_FALSE(art->isHidden());
  EXPECT_EQ(art->geometry(), QRect(4, 5, 120, 120));
  EXPECT_EQ(Px(art, 60, 110), 0xFF0000u);  // stretched to the whole square
  // A song without a picture in its folder or its tag: the area is cleared and hidden.
  w->ShowAlbumArt(kSong);
  EXPECT_TRUE(art->isHidden());
  EXPECT_EQ(Px(art, 60, 60), 0x000000u);
  Quit(w);
}
