// The desktop lyrics with the player: the sweep against the lyric panel's, bilingual lyrics in
// both, the place and the lyric shift kept over a restart, screens that come and go, and what
// shows when nothing is timed or nothing plays.

#include <gtest/gtest.h>

#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include "SystemInput.h"
#include "audio/AudioTestSupport.h"
#include "audio/ModBass.h"
#include "controls/DesktopLyrics.h"
#include "controls/ModMenu.h"
#include "info/LyricShifts.h"
#include "info/modLrc.h"
#include "support/MenuEntry.h"
#include "windows/ProgramFolderTest.h"
#include "windows/clsPlayList.h"
#include "windows/frmMain.h"
#include "windows/frmPlayList.h"

namespace {

const QRgb kPanelBack = qRgb(34, 39, 42);

bool Red(QRgb p) { return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80 && qAlpha(p) > 200; }
bool Light(QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200 && qAlpha(p) > 200; }

// How much of the text in `band` is red: from the text's first column to its last red one.
double RedShare(const QImage& img, const QRect& band, bool (*text)(QRgb)) {
  int first = -1, last = -1, lastRed = -1;
  for (int x = band.left(); x <= band.right(); ++x)
    for (int y = band.top(); y <= band.bottom(); ++y) {
      const QRgb p = img.pixel(x, y);
      if (!text(p) && !Red(p)) continue;
      if (first < 0) first = x;
      last = x;
      if (Red(p)) lastRed = x;
    }
  if (first < 0 || last <= first) return -1;
  return lastRed < 0 ? 0.0 : double(lastRed - first + 1) / (last - first + 1);
}

bool PanelText(QRgb p) { return (p & 0xFFFFFF) != (kPanelBack & 0xFFFFFF); }

class DesktopLyricsWithPlayer : public ProgramFolderTest {
 protected:
  QString Song(const QByteArray& lrc, const QString& name = "song") {
    const QString song = dir.filePath(name + ".wav");
    EXPECT_TRUE(audiotest::WriteSine(song, 44100, 2, 440, 0.2, 3 * 44100));
    if (!lrc.isEmpty()) {
      QFile f(dir.filePath(name + ".lrc"));
      EXPECT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(lrc);
    }
    return song;
  }
  std::unique_ptr<frmMain> Open() {
    auto w = std::make_unique<frmMain>(settings);
    EXPECT_TRUE(w->ok());
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    return w;
  }
  // Plays `song` from the active page and pauses it.
  static void PlayPaused(frmMain& w, const QString& song) {
    frmPlayList* page = w.PlayList()->GetOne(0);
    page->Core().AddFile(song);
    page->PlayRow(page->List().ListCount() - 1);
    ASSERT_NE(w.audio().CurrentStream, 0u);
    sysinput::Click(w.Button(1));
    ASSERT_TRUE(w.Paused());
  }
  static void Quit(std::unique_ptr<frmMain>& w) {
    w->audio().Hooks.loadLyrics = nullptr;
    w->ExitRequested = true;
    w->close();
    w.reset();
  }
  // Chooses `id` in the next menu of `w`, and says what the menu held.
  QStringList Choose(frmMain& w, int id) {
    auto entries = std::make_shared<QStringList>();
    w.Menu().SetShowHook([id, entries](QMenu* m) {
      for (QAction* a : m->actions()) *entries << a->text();
      return id;
    });
    lastMenu = entries;
    return {};
  }
  std::shared_ptr<QStringList> lastMenu;
};

}  // namespace

// The desktop window's sweep covers the same part of its line as the panel's red does of the
// panel's line, line by line and word by word.
TEST_F(DesktopLyricsWithPlayer, SweepCoversWhatThePanelsHighlightCovers) {
  settings.KaraOK = 1;
  auto w = Open();
  w->ToggleDesktopLyrics();
  const QByteArray block = "\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88";
  for (const QByteArray& lrc :
       {"[00:00.10]" + block + "\n[00:02.00]end\n",
        "[00:00.10]<00:00.10>" + block + " <00:01.00>" + block + "\n[00:02.00]end\n"}) {
    SCOPED_TRACE(lrc.contains('<') ? "word times" : "line times");
    PlayPaused(*w, Song(lrc, lrc.contains('<') ? "words" : "line"));
    DesktopLyrics* d = w->DesktopLyricsWindow();
    ASSERT_TRUE(d && d->isVisible());
    for (double t : {0.3, 0.6, 0.9, 1.3}) {
      w->SeekTo(t);
      QTest::qWait(DesktopLyrics::kSweepIntervalMs + 10);  // the desktop's sweep steps at its own pace
      QWidget* overlay = w->LyricOverlay();
      ASSERT_TRUE(overlay->isVisible()) << t;
      const QImage panel = w->SongArea()->grab().toImage();
      const QPoint at = overlay->mapTo(w->SongArea(), QPoint(0, 0));
      const double panelShare =
          RedShare(panel, QRect(0, at.y(), w->SongArea()->width(), modLrc::RowHeight), PanelText);
      const double desktopShare = RedShare(d->grab().toImage(), d->LineRect(0), Light);
      ASSERT_GT(panelShare, 0.0) << t;
      EXPECT_NEAR(desktopShare, panelShare, 0.02) << t;
    }
  }
  Quit(w);
}

TEST_F(DesktopLyricsWithPlayer, TranslationsBeneathTheirLinesUntilTurnedOff) {
  auto w = Open();
  w->ToggleDesktopLyrics();
  PlayPaused(*w, Song("[00:00.10]first\n[00:00.10]TRANSLATED\n[00:01.50]second\n[00:02.50]\n"));
  w->SeekTo(0.5);
  QApplication::processEvents();
  DesktopLyrics* d = w->DesktopLyricsWindow();
  EXPECT_EQ(d->LineText(0), "first");
  EXPECT_EQ(d->LineText(1), "TRANSLATED");
  // The panel: the translation's row under the current line holds text, dimmer than the line's.
  QWidget* overlay = w->LyricOverlay();
  const QImage panel = w->SongArea()->grab().toImage();
  const int top = overlay->mapTo(w->SongArea(), QPoint(0, 0)).y() + modLrc::RowHeight;
  int lit = 0, white = 0;
  for (int y = top; y < top + modLrc::TranslationHeight; ++y)
    for (int x = 0; x < panel.width(); ++x) {
      lit += PanelText(panel.pixel(x, y));
      white += (panel.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
    }
  EXPECT_GT(lit, 20);
  EXPECT_EQ(white, 0);

  Choose(*w, MenuCommand::ShowTranslation);  // 選單 → 選項 → 顯示翻譯
  w->ShowMainMenu();
  EXPECT_EQ(settings.ShowTranslation, 0);
  EXPECT_EQ(settings.IniRead("Setting", "ShowTranslation", ""), "0");
  EXPECT_EQ(w->Lyrics().RowPitch(), modLrc::RowHeight);
  w->SeekTo(0.5);
  EXPECT_EQ(d->LineText(1), "second");
  Quit(w);
}

// Closed and started again, the player opens the desktop lyrics where they were, locked as they
// were, and the song keeps the shift the user gave it until 重設時間.
TEST_F(DesktopLyricsWithPlayer, PlaceLockAndShiftOutliveARestart) {
  settings.Resume = 0;  // the second start plays nothing until the song is chosen
  const QString song = Song("[00:00.10]one\n[00:01.00]two\n[00:02.00]three\n");
  auto w = Open();
  // Ctrl+L, from the main window's keys.
  w->activateWindow();
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus ? focus : w.get(), Qt::Key_L, Qt::ControlModifier);
  DesktopLyrics* d = w->DesktopLyricsWindow();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(settings.IniRead("Setting", "DesktopLyrics", ""), "1");
  PlayPaused(*w, song);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
  const QPoint start = d->pos();
  QTest::mousePress(d->windowHandle(), Qt::LeftButton, {}, QPoint(100, 20));
  QTest::mouseMove(d->windowHandle(), QPoint(70, 10));
  QTest::mouseRelease(d->windowHandle(), Qt::LeftButton, {}, QPoint(70, 10) - (d->pos() - start));
  const QRect moved = d->geometry();
  ASSERT_EQ(moved.topLeft(), start + QPoint(-30, -10));
  Choose(*w, 1);  // 鎖定桌面歌詞
  QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), d->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(d, &menu);
  EXPECT_TRUE(d->Locked());
  EXPECT_TRUE(d->windowFlags().testFlag(Qt::WindowTransparentForInput));

  Choose(*w, modLrc::CmdEarlier);
  QTest::mouseClick(w->windowHandle(), Qt::RightButton, {},
                    w->LyricOverlay()->isVisible()
                        ? w->LyricOverlay()->mapTo(w.get(), w->LyricOverlay()->rect().center())
                        : w->SongArea()->mapTo(w.get(), QPoint(10, w->SongArea()->height() / 2)));
  if (w->Lyrics().LrcOffset == 0) {  // the panel's first line not in view yet: the menu's own handler
    w->SeekTo(0.5);
    QTest::mouseClick(w->windowHandle(), Qt::RightButton, {},
                      w->LyricOverlay()->mapTo(w.get(), w->LyricOverlay()->rect().center()));
  }
  ASSERT_DOUBLE_EQ(w->Lyrics().LrcOffset, 0.5);
  EXPECT_TRUE(lastMenu->contains("解除鎖定桌面歌詞"));  // locked, the lyrics' menu can unlock them
  Quit(w);

  w = Open();
  d = w->DesktopLyricsWindow();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->geometry(), moved);
  EXPECT_TRUE(d->Locked());
  EXPECT_FALSE(d->isVisible());  // nothing plays yet
  PlayPaused(*w, song);
  EXPECT_TRUE(d->isVisible());
  EXPECT_DOUBLE_EQ(w->Lyrics().LrcOffset, 0.5);
  // The tray menu unlocks it.
  Choose(*w, frmMain::kUnlockDesktopLyricsId);
  w->ShowTrayMenu();
  EXPECT_TRUE(lastMenu->contains("解除鎖定桌面歌詞"));
  EXPECT_FALSE(d->Locked());
  // 重設時間 takes the shift away, for the next start too.
  w->SeekTo(0.5);
  Choose(*w, modLrc::CmdResetShift);
  QTest::mouseClick(w->windowHandle(), Qt::RightButton, {},
                    w->LyricOverlay()->mapTo(w.get(), w->LyricOverlay()->rect().center()));
  EXPECT_TRUE(lastMenu->contains("重設時間"));
  EXPECT_DOUBLE_EQ(w->Lyrics().LrcOffset, 0.0);
  EXPECT_EQ(LyricShifts(root + "/" + LyricShifts::kFileName).ShiftOf(song), 0.0);
  Quit(w);
}

// Locked, the lyrics show their unlock control once the lock is chosen and whenever a menu's
// desktop lyrics entry is under the pointer; a click on it unlocks them for the next start too.
TEST_F(DesktopLyricsWithPlayer, MenusBringUpTheUnlockControlOfLockedLyrics) {
  auto w = Open();
  w->ToggleDesktopLyrics();
  PlayPaused(*w, Song("[00:00.10]one\n[00:02.00]two\n"));
  DesktopLyrics* d = w->DesktopLyricsWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
  Choose(*w, 1);  // 鎖定桌面歌詞
  QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), d->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(d, &menu);
  ASSERT_TRUE(d->Locked());
  ASSERT_NE(d->UnlockControl(), nullptr);
  d->UnlockControl()->hide();

  for (const int entry : {int(MenuCommand::DesktopLyrics), int(MenuCommand::UnlockDesktopLyrics)}) {
    w->Menu().SetShowHook(HoverThenDismiss(entry));
    w->ShowTrayMenu();
    ASSERT_NE(d->UnlockControl(), nullptr) << entry;
    d->UnlockControl()->hide();
  }
  w->Menu().SetShowHook([](QMenu*) { return 0; });
  w->ShowTrayMenu();
  EXPECT_EQ(d->UnlockControl(), nullptr) << "the other entries do not bring it up";

  w->Menu().SetShowHook(HoverThenDismiss(MenuCommand::DesktopLyrics));
  w->ShowMainMenu();
  QWidget* control = d->UnlockControl();
  ASSERT_NE(control, nullptr);
  const QString layout =
      DesktopLyricsPlace::LayoutKey({QGuiApplication::primaryScreen()->availableGeometry()});
  EXPECT_TRUE(DesktopLyricsPlace::Parse(settings.IniRead("DesktopLyrics", layout, "")).locked);
  QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
  EXPECT_FALSE(d->Locked());
  EXPECT_FALSE(DesktopLyricsPlace::Parse(settings.IniRead("DesktopLyrics", layout, "")).locked);
  Quit(w);
}

// The tracks of one CUE image share its lyrics file but not their shifts.
TEST_F(DesktopLyricsWithPlayer, EachCueTrackKeepsItsOwnShift) {
  const QString image = Song("[00:00.10]one\n[00:01.00]two\n[00:02.00]three\n", "image");
  QFile cue(dir.filePath("image.cue"));
  ASSERT_TRUE(cue.open(QIODevice::WriteOnly));
  cue.write(
      "FILE \"image.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"one\"\n    INDEX 01 00:00:00\n"
      "  TRACK 02 AUDIO\n    TITLE \"two\"\n    INDEX 01 00:01:50\n");
  cue.close();
  auto w = Open();
  frmPlayList* page = w->PlayList()->GetOne(0);
  page->Core().AddCueSheet(cue.fileName());
  ASSERT_EQ(page->List().ListCount(), 2);
  page->PlayRow(1);
  ASSERT_TRUE(w->PlayingCue());
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->Lyrics().LrcLoaded; }, 3000));
  sysinput::Click(w->Button(1));  // paused, the track cannot end under the test
  ASSERT_TRUE(w->Paused());
  // The panel of a CUE track is not moved into view, so its menu is asked of it directly: a move
  // with the right button held.
  Choose(*w, modLrc::CmdLater);
  QMouseEvent held(QEvent::MouseMove, QPointF(10, 10), QPointF(w->LyricPanel()->mapToGlobal(QPoint(10, 10))),
                   Qt::NoButton, Qt::RightButton, {});
  QApplication::sendEvent(w->LyricPanel(), &held);
  ASSERT_TRUE(lastMenu->contains("延遲半秒"));
  const double shift = w->Lyrics().LrcOffset;
  ASSERT_NE(shift, 0.0);
  page->PlayRow(0);
  EXPECT_EQ(w->Lyrics().LrcOffset, 0.0);
  page->PlayRow(1);
  EXPECT_EQ(w->Lyrics().LrcOffset, shift);
  const LyricShifts kept(root + "/" + LyricShifts::kFileName);
  EXPECT_EQ(kept.ShiftOf(image, "00:01:50"), shift);
  EXPECT_EQ(kept.ShiftOf(image), 0.0);
  Quit(w);
}

// A screen that goes takes the window with it onto one that is there; the place of each layout
// comes back with that layout.
TEST_F(DesktopLyricsWithPlayer, ScreensComeAndGo) {
  auto w = Open();
  w->ToggleDesktopLyrics();
  DesktopLyrics* d = w->DesktopLyricsWindow();
  const QRect one = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect second(one.right() + 1, 0, 1280, 1024);
  const QRect onOne = d->geometry();
  ASSERT_TRUE(one.contains(onOne));

  w->ScreensChanged({one, second});
  EXPECT_EQ(d->geometry(), onOne);  // a new layout: the window stays where it is
  const QRect onSecond(second.x() + 100, 600, 500, 120);
  d->setGeometry(onSecond);
  d->placeChanged();  // as a drag's release reports it

  w->ScreensChanged({one});
  EXPECT_TRUE(one.intersects(d->geometry()));
  EXPECT_EQ(d->size(), onSecond.size());
  w->ScreensChanged({one, second});
  EXPECT_EQ(d->geometry(), onSecond);
  Quit(w);
}

TEST_F(DesktopLyricsWithPlayer, UntimedSongsShowTheirTextAndStoppedHides) {
  auto w = Open();
  w->ToggleDesktopLyrics();
  DesktopLyrics* d = w->DesktopLyricsWindow();
  EXPECT_FALSE(d->isVisible());
  PlayPaused(*w, Song(QByteArray(), "plain"));
  ASSERT_FALSE(w->Lyrics().LrcLoaded);
  EXPECT_TRUE(d->isVisible());
  EXPECT_TRUE(d->Dimmed());
  EXPECT_EQ(d->LineText(0), w->NowTitle.isEmpty() ? w->NowFullTitle : w->NowTitle);
  w->cmdPlay_Click(2);  // stop
  EXPECT_FALSE(d->isVisible());
  // The lyric menu closes it; the setting follows.
  w->ToggleDesktopLyrics();
  EXPECT_EQ(w->DesktopLyricsWindow(), nullptr);
  EXPECT_EQ(settings.IniRead("Setting", "DesktopLyrics", ""), "0");
  Quit(w);
}
