// The player end to end: a CUE image playing its tracks in turn and repeating one, lyrics
// scrolling with the song, the tray, and a restart that keeps everything the user set.

#include <QFontMetricsF>
#include <QWindow>

#include "PlayerSupport.h"
#include "info/modLrc.h"
#include "playback/ModEqualizer.h"

using namespace e2e;

namespace {

void ClickModeUntil(frmMain& w, int mode) {
  for (int i = 0; i < 5 && w.LoopIndex() != mode; ++i) Click(w.Button(5));
  ASSERT_EQ(w.LoopIndex(), mode);
}

}  // namespace

TEST_F(Player, CueImagePlaysItsTracksInTurnAndRepeatsOne) {
  auto w = Start();
  DropFiles(Rows(*w), {root + "/cue/image.cue"});
  ASSERT_EQ(Page(*w)->List().ListCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Page(*w)->List().ArrItem(i)->Cue);
  ClickModeUntil(*w, 3);

  DoubleClick(Rows(*w), RowPoint(*w, 0));
  ASSERT_TRUE(w->PlayingCue());
  const auto image = w->audio().CurrentStream;
  ASSERT_NE(image, 0u);
  // 0.8 s a track: the next one starts where each ends.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Playing(*w) == 1; }, 3000));
  EXPECT_NEAR(w->audio().SegmentStart / 176400.0, 0.8, 0.01);
  EXPECT_TRUE(QTest::qWaitFor([&] { return w->SeekBar()->Value() < 0.5; }, 200));  // track-relative
  EXPECT_TRUE(QTest::qWaitFor([&] { return Playing(*w) == 2; }, 3000));
  // The last track ends with the image itself; loop-all goes round to the first.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Playing(*w) == 0; }, 3000));

  // Single song on the middle track: it starts again at its own beginning, row and stream kept.
  ClickModeUntil(*w, 2);
  // A click on the seek bar jumps inside the playing track, not inside the whole image.
  DoubleClick(Rows(*w), RowPoint(*w, 1));
  ASSERT_EQ(Playing(*w), 1);
  PictureBox* seek = w->SeekBar()->hWnd();
  const double trackStart = w->audio().SegmentStart / 176400.0;
  Click(seek, QPoint(seek->width() / 2, seek->height() / 2));
  EXPECT_NEAR(ModBass::PositionSeconds(w->audio().Library(), w->audio().CurrentStream) - trackStart,
              w->SeekBar()->MAX() / 2, 0.1);
  DoubleClick(Rows(*w), RowPoint(*w, 1));
  ASSERT_EQ(Playing(*w), 1);
  const auto stream = w->audio().CurrentStream;
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->SeekBar()->Value() > 0.6; }, 3000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return w->SeekBar()->Value() < 0.3; }, 1000));
  EXPECT_EQ(Playing(*w), 1);
  EXPECT_EQ(w->audio().CurrentStream, stream);
  const double pos = ModBass::PositionSeconds(w->audio().Library(), stream);
  EXPECT_GE(pos, 0.8);
  EXPECT_LT(pos, 1.3);
  Exit(w);
}

TEST_F(Player, LyricsScrollAndTheHighlightFollowsTheLine) {
  auto w = Start();
  DropFiles(Rows(*w), {root + "/lyrics/sung.wav"});
  DoubleClick(Rows(*w), RowPoint(*w, 0));
  ASSERT_TRUE(StreamActive(*w));
  QWidget* panel = w->LyricPanel();
  QWidget* overlay = w->LyricOverlay();
  ASSERT_TRUE(panel->isVisible());
  EXPECT_TRUE(w->ImageArea()->isHidden());  // lyrics take the song area

  // Real ticks: the panel climbs one 20-pixel row per line as the song goes on.
  ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->isVisible(); }, 1000));
  const int startTop = panel->y();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->Lyrics().LrcCurrent >= 2; }, 3000));
  EXPECT_LE(panel->y(), startTop - 20);

  // At chosen positions, paused: the highlight sits on its line's row, one row lower for the
  // next line, and the panel is one row higher.
  Click(w->Button(1));
  ASSERT_TRUE(w->Paused());
  auto at = [&](double seconds) {
    ModBass::SetPositionBytes(w->audio().Library(), w->audio().CurrentStream,
                              std::uint32_t(seconds * 176400));
    w->tmrLyrics_Timer();
  };
  at(0.25);
  const int top0 = panel->y(), row0 = overlay->y();
  const int plainWidth = overlay->width();
  at(0.75);
  EXPECT_EQ(w->Lyrics().LrcCurrent, 1);
  EXPECT_EQ(overlay->y(), row0 + modLrc::RowHeight);
  EXPECT_NEAR(panel->y(), top0 - modLrc::RowHeight, 1);
  EXPECT_GT(plainWidth, 0);
  EXPECT_EQ(plainWidth, panel->width());  // karaoke off: the whole row
  // White rows and the red highlight, both on RGB 34, 39, 42.
  auto colours = [](QWidget* wgt) {
    QSet<QRgb> out;
    const QImage img = wgt->grab().toImage();
    for (int y = 0; y < std::min(img.height(), 2 * modLrc::RowHeight); ++y)
      for (int x = 0; x < img.width(); ++x) out.insert(img.pixel(x, y) & 0xFFFFFF);
    return out;
  };
  const QSet<QRgb> rows = colours(panel), lit = colours(overlay);
  EXPECT_TRUE(rows.contains(0x22272A) && rows.contains(0xFFFFFF));
  EXPECT_TRUE(lit.contains(0x22272A) && lit.contains(0xFF0000));
  EXPECT_FALSE(lit.contains(0xFFFFFF));

  // Karaoke from the lyric menu (right button on the highlight): the red part grows across the
  // line as its time passes, and stays within the panel.
  AnswerMenus(*w, QStringLiteral("卡啦 OK 模式"));
  Click(overlay, QPoint(2, 5), Qt::RightButton);
  ASSERT_TRUE(w->Lyrics().KaraokeOn());
  EXPECT_EQ(settings.IniRead("Setting", "KaraOK", ""), "1");
  // At the start of a line the red part ends at the left edge of the centred text, as wide as
  // the window's own 8.25-point font measures it (not the row's larger bold one).
  at(0.5);
  ASSERT_EQ(w->Lyrics().LrcCurrent, 1);
  QFont small(QStringLiteral("Tahoma"));
  small.setPointSizeF(8.25);
  const double cx = QFontMetricsF(small).horizontalAdvance(QStringLiteral("second line"));
  EXPECT_NEAR(overlay->width(), (panel->width() - cx) / 2, 2.0);
  at(0.55);
  const int early = overlay->width();
  at(0.90);
  const int late = overlay->width();
  EXPECT_LT(early, late);
  EXPECT_LE(late, panel->width());
  AnswerMenus(*w, QStringLiteral("卡啦 OK 模式"));
  Click(overlay, QPoint(2, 5), Qt::RightButton);
  EXPECT_FALSE(w->Lyrics().KaraokeOn());
  EXPECT_EQ(settings.IniRead("Setting", "KaraOK", ""), "0");

  // The right button held over another row opens the lyric menu too, routed as the window
  // system routes a press and the moves that follow it.
  ASSERT_GT(overlay->y(), 0);
  QWindow* win = w->windowHandle();
  const QPoint onRow0 = panel->mapTo(w.get(), QPoint(5, modLrc::RowHeight / 2));
  ASSERT_EQ(w->childAt(onRow0), panel);
  const double offset = w->Lyrics().LrcOffset;
  AnswerMenus(*w, QStringLiteral("提前半秒"));
  QTest::mousePress(win, Qt::RightButton, {}, onRow0);
  QTest::mouseMove(win, onRow0 + QPoint(3, 0));
  QTest::mouseRelease(win, Qt::RightButton, {}, onRow0 + QPoint(3, 0));
  EXPECT_DOUBLE_EQ(w->Lyrics().LrcOffset, offset + 0.5);
  w->Menu().SetShowHook({});

  // A new layout of the panel (the song area resized) puts the highlight back at the next tick,
  // even when that tick shows the same line at the same place.
  at(0.75);
  ASSERT_TRUE(overlay->isVisible());
  emit w->SongArea()->Resize();
  at(0.75);
  EXPECT_TRUE(overlay->isVisible());
  Exit(w);
}

TEST_F(Player, TrayAndRestartKeepEverythingTheUserSet) {
  const QString m = root + "/music/";
  int volume = 0, activeTab = -1, eq = 0;
  {
    auto w = Start();
    DropFiles(Rows(*w), {m + "01 alpha.wav", m + "02 beta.wav"});
    AnswerMenus(*w, QStringLiteral("新增播放清單"));
    Click(w->Tabs(), TabPoint(*w, 0), Qt::RightButton);
    ASSERT_EQ(w->PlayList()->Count(), 2);
    Click(w->Tabs(), TabPoint(*w, 1));
    DropFiles(Rows(*w), {m + "03 gamma.wav", root + "/lyrics/sung.wav"});
    QTest::qWait(30);
    Send(Rows(*w), QEvent::MouseMove, RowPoint(*w, 1), Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(Page(*w)->Tool(3)->isVisible());
    Click(Page(*w)->Tool(3), QPoint(50, 8));
    const int stars = Page(*w)->List().ArrItem(1)->Rating;
    EXPECT_GE(stars, 4);

    // Volume from the bar, mode from its button, a preset from the equaliser menu.
    PictureBox* bar = w->VolumeBar()->hWnd();
    Click(bar, QPoint(bar->width() * 3 / 4, bar->height() / 2));
    volume = settings.SavedVolume;
    EXPECT_GT(volume, 5000);
    EXPECT_EQ(settings.IniRead("Setting", "SavedVolume", ""), QString::number(volume));
    ClickModeUntil(*w, 2);
    const ModEqualizer::Preset& preset = ModEqualizer::Presets()[4];
    AnswerMenus(*w, preset.text);
    Click(w->Button(6));
    eq = preset.entry;
    EXPECT_EQ(settings.IndexEQ, eq);
    activeTab = w->PlayList()->ActiveID();
    EXPECT_EQ(activeTab, 1);

    // To the tray and back, the window keeps its place.
    w->TrayIcon()->AvailableHook = [] { return true; };
    DoubleClick(Rows(*w), RowPoint(*w, 0));
    const QRect placed = w->geometry();
    Click(w->Button(11));
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(StreamActive(*w));  // still playing in the tray
    emit w->TrayIcon()->LButtonDown();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->geometry(), placed);
    Exit(w);
  }
  ASSERT_TRUE(QFile::exists(root + "/Database.db"));

  // A new run reads everything back from the program folder.
  settings.SavedVolume = settings.LoopIndex = settings.IndexEQ = 0;
  settings.Load(root + "/Setting.ini");
  auto w = Start();
  ASSERT_EQ(w->PlayList()->Count(), 2);
  EXPECT_EQ(w->PlayList()->ActiveID(), activeTab);
  EXPECT_EQ(Files(w->PlayList()->GetOne(0)), (QStringList{"01 alpha.wav", "02 beta.wav"}));
  EXPECT_EQ(Files(w->PlayList()->GetOne(1)), (QStringList{"03 gamma.wav", "sung.wav"}));
  EXPECT_GE(w->PlayList()->GetOne(1)->List().ArrItem(1)->Rating, 4);
  EXPECT_EQ(settings.SavedVolume, volume);
  EXPECT_EQ(w->VolumeBar()->Value(), volume);
  EXPECT_EQ(settings.LoopIndex, 2);
  EXPECT_EQ(settings.IndexEQ, eq);
  Exit(w);
}
