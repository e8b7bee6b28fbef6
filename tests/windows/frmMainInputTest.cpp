// The main window as a new user meets it: double clicks, the title strip, captions and glyphs,
// titles and messages with the user's own text, placement on the screen, hints and the tray.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QToolTip>

#include "SystemInput.h"
#include "app/Settings.h"
#include "audio/AudioTestSupport.h"
#include "audio/ModBass.h"
#include "controls/ModMenu.h"
#include "controls/PictureBox.h"
#include "controls/WindowMoveStarter.h"
#include "controls/clsListViewControl.h"
#include "controls/clsNotifyIcon.h"
#include "controls/clsProgress.h"
#include "controls/clsTextEdit.h"
#include "info/modLrc.h"
#include "model/clsItem.h"
#include "playback/PlayMode.h"
#include "windows/ProgramFolderTest.h"
#include "windows/clsPlayList.h"
#include "windows/frmMain.h"
#include "windows/frmMainDialogs.h"
#include "windows/frmPlayList.h"

namespace {

const QString kSong = QStringLiteral(SV_TEST_DATA "/audio/stereo44.wav");

class MainInput : public ProgramFolderTest {
 protected:
  std::unique_ptr<frmMain> Open(bool show = true) {
    auto w = std::make_unique<frmMain>(settings);
    EXPECT_TRUE(w->ok());
    if (show) {
      w->show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    return w;
  }
  static void Quit(std::unique_ptr<frmMain>& w) {
    w->audio().Hooks.loadLyrics = nullptr;
    w->ExitRequested = true;
    w->close();
    w.reset();
  }
};

// The widget-level sequence of a double click (what the window system delivers to one widget).
void WidgetDoubleClick(QWidget* w, QPoint p) {
  auto send = [&](QEvent::Type t, Qt::MouseButtons held) {
    QMouseEvent e(t, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  };
  send(QEvent::MouseButtonPress, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, Qt::NoButton);
  send(QEvent::MouseButtonDblClick, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, Qt::NoButton);
}

QRgb Px(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

}  // namespace

TEST_F(MainInput, ADoubleClickActsOnceOnButtonsTabsRowsAndRowTools) {
  settings.LoopIndex = 1;  // a song that ends leaves the rows as they are
  auto w = Open();
  frmPlayList* page = w->PlayList()->GetOne(0);
  for (int i = 0; i < 4; ++i) page->Core().AddFile(kSong);
  page->PopuLationFinish();
  int starts = 0;
  auto load = w->audio().Hooks.loadLyrics;
  w->audio().Hooks.loadLyrics = [&](const QString& p, const QString& song) {
    ++starts;
    load(p, song);
  };
  page->PlayRow(0);
  auto playing = [&] { return page->List().IndexOfPlaying(); };

  sysinput::DoubleClick(w->Button(4));  // 下一首: one song further, not two
  EXPECT_EQ(playing(), 1);
  sysinput::DoubleClick(w->Button(3));
  EXPECT_EQ(playing(), 0);
  EXPECT_EQ(starts, 3);
  sysinput::DoubleClick(w->Button(5));  // one step of the play mode
  EXPECT_EQ(settings.LoopIndex, 2);

  // A double click on a row still plays it, once.
  clsListViewControl* list = page->ListWindow();
  sysinput::DoubleClick(list->viewport(), list->GetItemRect(2).center());
  EXPECT_EQ(playing(), 2);
  EXPECT_EQ(starts, 4);

  // The tab strip: one press, then the double click that opens the rename box over the tab.
  QSignalSpy downs(w->PlayList(), &clsPlayList::MouseDown);
  QSignalSpy doubles(w->PlayList(), &clsPlayList::DblClick);
  sysinput::DoubleClick(w->Tabs(), {20, 10});
  EXPECT_EQ(downs.count(), 1);
  EXPECT_EQ(doubles.count(), 1);
  EXPECT_EQ(w->RenameIndex(), 0);
  EXPECT_TRUE(w->RenameBox()->isVisible());

  // A row tool acts on its press: the web search menu opens once.
  QMouseEvent over(QEvent::MouseMove, QPointF(list->GetItemRect(1).center()),
                   list->viewport()->mapToGlobal(QPointF(list->GetItemRect(1).center())), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(list->viewport(), &over);
  ASSERT_FALSE(page->Tool(2)->isHidden());
  int menus = 0;
  w->Menu().SetShowHook([&](QMenu*) { return ++menus, 0; });
  WidgetDoubleClick(page->Tool(2), {10, 8});
  EXPECT_EQ(menus, 1);
  Quit(w);
}

TEST_F(MainInput, EverySeekBarClickSeeksEvenOneThatCompletesADoubleClick) {
  // 100 s of quiet at a low rate: a long song in a small file.
  const QString song = dir.filePath(QStringLiteral("long.wav"));
  ASSERT_TRUE(audiotest::WriteWav(song, 2000, 1, 2000 * 100, [](int, int) { return 0.0; }));
  auto w = Open();
  frmPlayList* page = w->PlayList()->GetOne(0);
  page->Core().AddFile(song);
  page->PopuLationFinish();
  page->PlayRow(0);
  ASSERT_NE(w->audio().CurrentStream, 0u);
  PictureBox* bar = w->SeekBar()->hWnd();
  const auto at = [&](double seconds) {
    return QPoint(int(bar->width() * seconds / 100.0), bar->height() / 2);
  };
  // A second click soon after the first reaches the bar as the window system delivers a double
  // click: press, release, then a double-click event in place of the second press.
  auto send = [&](QEvent::Type t, QPoint p, Qt::MouseButtons held) {
    QMouseEvent e(t, QPointF(p), bar->mapToGlobal(QPointF(p)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(bar, &e);
  };
  for (const double second : {90.0, 10.0}) {
    send(QEvent::MouseButtonPress, at(45), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at(45), Qt::NoButton);
    EXPECT_NEAR(ModBass::PositionSeconds(w->audio().Library(), w->audio().CurrentStream), 45, 1);
    send(QEvent::MouseButtonDblClick, at(second), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at(second), Qt::NoButton);
    EXPECT_NEAR(ModBass::PositionSeconds(w->audio().Library(), w->audio().CurrentStream), second, 1)
        << "second click at " << second;
    EXPECT_NEAR(w->SeekBar()->Value(), second, 1);
  }
  // Through the window system's own double-click detection: both presses land.
  sysinput::DoubleClick(bar, at(70));
  EXPECT_NEAR(ModBass::PositionSeconds(w->audio().Library(), w->audio().CurrentStream), 70, 1);
  w->ShowIdle();
  Quit(w);
}

TEST_F(MainInput, TitleStripDoubleClickMaximisesAndOnlyADragMovesTheWindow) {
  auto w = Open();
  QSignalSpy moves(w->MoveStarter(), &WindowMoveStarter::MoveStarted);
  sysinput::DoubleClick(w->TitleStrip(), {100, 10});
  EXPECT_TRUE(w->isMaximized());
  EXPECT_EQ(moves.count(), 0);  // the press left the pointer to the window
  w->showNormal();
  ASSERT_FALSE(w->isMaximized());
  const int d = QApplication::startDragDistance();
  struct Case {
    QWidget* area;
    QPoint at;
  } areas[] = {{w->TitleStrip(), {100, 10}}, {w->SongArea(), {300, 60}}, {w.get(), {4, 100}}};
  for (const Case& c : areas) {
    ASSERT_EQ(c.area->childAt(c.at), nullptr);  // the area itself, no child over it
    auto send = [&](QEvent::Type t, QPoint p, Qt::MouseButtons held) {
      QMouseEvent e(t, QPointF(p), c.area->mapToGlobal(QPointF(p)), Qt::LeftButton, held, Qt::NoModifier);
      QApplication::sendEvent(c.area, &e);
    };
    const int before = moves.count();
    send(QEvent::MouseButtonPress, c.at, Qt::LeftButton);
    send(QEvent::MouseMove, c.at + QPoint(d - 1, 0), Qt::LeftButton);
    EXPECT_EQ(moves.count(), before);
    send(QEvent::MouseMove, c.at + QPoint(d, 0), Qt::LeftButton);
    send(QEvent::MouseMove, c.at + QPoint(3 * d, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, c.at + QPoint(3 * d, 0), Qt::NoButton);
    EXPECT_EQ(moves.count(), before + 1);
  }
  Quit(w);
}

// Clicked again and again without the pointer moving, the button shows the mode just chosen.
TEST_F(MainInput, PlayModeCaptionShowsTheModeInForceAtOnce) {
  settings.LoopIndex = PlayMode::NoneChosen;  // no mode chosen yet
  auto w = Open();
  PictureBox* b = w->Button(5);
  for (int want : {1, 2, 3, 4, 1}) {
    sysinput::Click(b);
    ASSERT_EQ(settings.LoopIndex, want);
    const QImage shown = b->Image();
    w->DrawButton(5, frmMain::Look::Normal);  // what the caption of this mode looks like
    EXPECT_EQ(shown, b->Image()) << want;
  }
  Quit(w);
}

TEST_F(MainInput, WindowTitleShowsTheSongsTextExactly) {
  auto w = Open();
  for (const QString& t : {QStringLiteral("A [*] B"), QStringLiteral("[*]"), QStringLiteral("x[*][*]y"),
                           QStringLiteral("[*] - [*][*][*]"), QStringLiteral("plain")}) {
    w->SetWindowTitle(t);
    EXPECT_EQ(w->windowHandle()->title(), t);
  }
  // Through a song start: the title is the song's full title as it stands.
  const QString file = dir.filePath("A [*] B.wav");
  ASSERT_TRUE(QFile::copy(kSong, file));
  frmPlayList* page = w->PlayList()->GetOne(0);
  page->Core().AddFile(file);
  page->PlayRow(0);
  const QString full = page->List().ArrItem(0)->FullTitle;
  ASSERT_TRUE(full.contains("[*]")) << full.toStdString();
  EXPECT_EQ(w->windowHandle()->title(), full);
  w->ShowIdle();
  Quit(w);
}

TEST_F(MainInput, MessageBoxesShowTheUsersTextAsPlainText) {
  auto w = Open();
  const QString name = QStringLiteral("<b>x");
  w->PlayList()->SetName(0, name);
  QFile(dir.filePath(name + ".m3u8")).open(QIODevice::WriteOnly);
  QStringList answers = {dir.filePath(name + ".m3u8"), QString()};
  w->dialogs().SaveHook = [&](const QString&, const QString&, const QString&) { return answers.takeFirst(); };
  struct Seen {
    QString text, label;
    Qt::TextFormat format, labelFormat;
  };
  std::vector<Seen> seen;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    seen.push_back({box->text(), label ? label->text() : QString(), box->textFormat(),
                    label ? label->textFormat() : Qt::AutoText});
    box->button(box->buttons().size() > 1 ? QMessageBox::No : QMessageBox::Ok)->click();
  });
  poll.start();
  w->SaveTab(0);  // the file exists: the replace question, answered No, then the dialog dismissed
  while (w->PlayList()->Count() < clsPlayList::kMaxPages) w->PlayList()->Add(-1);
  w->PlayList()->Create(-1);  // the tab limit
  poll.stop();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].text, name + QStringLiteral(" 檔案已存在，要覆蓋它嗎？"));
  EXPECT_EQ(seen[1].text, QString::fromUtf8(clsPlayList::kLimitText));
  for (const Seen& s : seen) {
    EXPECT_EQ(s.format, Qt::PlainText);
    EXPECT_EQ(s.labelFormat, Qt::PlainText);
    EXPECT_EQ(s.label, s.text);
  }
  Quit(w);
}

// On the 800 × 800 offscreen screen at 96 dpi (15 twips a pixel).
TEST_F(MainInput, RestoredWindowIsCentredOnItsRealSizeAndFittedToTheScreen) {
  struct Case {
    const char *width, *height, *top, *left;
    QRect want;
  } cases[] = {
      // Off the screen: centred on the minimum size it will have, not on 3500 × 3500 twips.
      {"3500", "3500", "-50", "-50", {117, 167, 567, 467}},
      // Saved on a larger screen (or at another scale): shrunk to the screen and kept on it.
      {"24000", "18000", "100", "100", {0, 0, 800, 800}},
      {"9000", "15000", "1500", "1500", {100, 0, 600, 800}},
      {"9000", "7500", "1500", "1500", {100, 100, 600, 500}},  // fits: where it was
  };
  ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 800));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width + std::string("x") + c.height);
    settings.Set(&Settings::Width, QString(c.width).toInt());
    settings.Set(&Settings::Height, QString(c.height).toInt());
    settings.Set(&Settings::Top, QString(c.top).toDouble());
    settings.Set(&Settings::Left, QString(c.left).toDouble());
    auto w = Open(false);
    EXPECT_EQ(w->geometry(), c.want);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    EXPECT_EQ(w->geometry(), c.want);  // the layout's minimum does not push it off again
    w->showMinimized();                // nothing saved: the next case starts from its own values
    Quit(w);
  }
}

TEST_F(MainInput, MaximiseAndRestoreGlyphsAreSquaresInTheButtonsColours) {
  auto w = Open();
  PictureBox* b = w->Button(9);
  struct Look {
    frmMain::Look look;
    QRgb fore, back;
  } looks[] = {{frmMain::Look::Normal, 0x777777, 0x222222},
               {frmMain::Look::Hover, 0xBBBBBB, 0x333333},
               {frmMain::Look::Pressed, 0xFFFFFF, 0x444444}};
  for (bool maximised : {false, true}) {
    if (maximised) {  // what a window manager does with the request
      w->setGeometry(w->screen()->availableGeometry());
      w->setWindowState(Qt::WindowMaximized);
      ASSERT_TRUE(w->Maximised());
    }
    for (const Look& l : looks) {
      SCOPED_TRACE(std::to_string(maximised) + " " + std::to_string(int(l.look)));
      w->DrawButton(9, l.look);
      const QImage img = b->Image();
      // Inside the frame: only the glyph's colour and the background, the glyph's bounds square.
      QRect bounds;
      for (int x = 1; x < img.width() - 1; ++x)
        for (int y = 1; y < img.height() - 1; ++y) {
          const QRgb p = Px(img, x, y);
          ASSERT_TRUE(p == l.fore || p == l.back) << x << "," << y << " " << std::hex << p;
          if (p == l.fore) bounds |= QRect(x, y, 1, 1);
        }
      ASSERT_FALSE(bounds.isEmpty());
      EXPECT_EQ(bounds.width(), bounds.height());
      const QRgb tl = Px(img, bounds.left(), bounds.top()), tr = Px(img, bounds.right(), bounds.top()),
                 bl = Px(img, bounds.left(), bounds.bottom()), br = Px(img, bounds.right(), bounds.bottom());
      if (!maximised) {  // one square: its whole outline, nothing inside
        for (int x = bounds.left(); x <= bounds.right(); ++x)
          EXPECT_TRUE(Px(img, x, bounds.top()) == l.fore && Px(img, x, bounds.bottom()) == l.fore);
        for (int y = bounds.top(); y <= bounds.bottom(); ++y)
          EXPECT_TRUE(Px(img, bounds.left(), y) == l.fore && Px(img, bounds.right(), y) == l.fore);
        EXPECT_EQ(Px(img, bounds.center().x(), bounds.center().y()), l.back);
      } else {  // two squares, one up and right behind the other
        EXPECT_EQ(tl, l.back);
        EXPECT_EQ(br, l.back);
        EXPECT_EQ(tr, l.fore);
        EXPECT_EQ(bl, l.fore);
      }
    }
  }
  Quit(w);
}

TEST_F(MainInput, HintsNameWhatEachPartDoes) {
  auto w = Open();
  auto tipOf = [](QWidget* widget) {
    const QPoint c = widget->rect().center();
    QHelpEvent e(QEvent::ToolTip, c, widget->mapToGlobal(c));
    QApplication::sendEvent(widget, &e);
    const QString t = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return t;
  };
  EXPECT_EQ(tipOf(w->SearchBox()->Edit()), QStringLiteral("搜尋目前的播放清單"));
  EXPECT_EQ(tipOf(w->VolumeBar()->hWnd()), QStringLiteral("音量"));
  QLineEdit* search = w->SearchBox()->Edit();
  EXPECT_EQ(search->placeholderText(), QStringLiteral("搜尋"));
  EXPECT_EQ(search->palette().color(QPalette::PlaceholderText), QColor(0x66, 0x66, 0x66));
  // Every title and bottom button: its own tip, in Chinese characters.
  QSet<QString> tips;
  w->Button(1)->show();  // pause shares the place of play
  for (int i = 0; i < 12; ++i) {
    const QString t = tipOf(w->Button(i));
    ASSERT_FALSE(t.isEmpty()) << i;
    for (QChar ch : t) EXPECT_TRUE(ch.script() == QChar::Script_Han) << i << " " << t.toStdString();
    tips << t;
  }
  EXPECT_EQ(tips.size(), 12);
  // The window button names what it does now: maximise, or restore when maximised.
  w->setGeometry(w->screen()->availableGeometry());
  w->setWindowState(Qt::WindowMaximized);
  const QString restore = tipOf(w->Button(9));
  EXPECT_FALSE(tips.contains(restore));
  EXPECT_FALSE(restore.isEmpty());
  Quit(w);
}

TEST_F(MainInput, EscCancelsTheRename) {
  auto w = Open();
  w->PlayList()->SetName(0, "Keep");
  w->BeginRename(0);
  QLineEdit* edit = w->RenameEdit()->Edit();
  QTest::keyClicks(edit, "New");
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_TRUE(w->RenameBox()->isHidden());
  EXPECT_EQ(w->RenameIndex(), -2);
  EXPECT_EQ(w->PlayList()->Name(0), "Keep");
  w->BeginRename(0);  // a rename after it still applies
  edit->setText("Other");
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(w->PlayList()->Name(0), "Other");
  Quit(w);
}

// The availability check said there is a tray, but no icon ever shows: the window must not be
// lost. A tray that does show the icon keeps it hidden.
TEST_F(MainInput, HiddenWithNoTrayIconShownTheWindowComesBackMinimised) {
  auto w = Open();
  w->TrayIcon()->AvailableHook = [] { return true; };
  w->setGeometry(40, 50, 700, 600);
  const double tpp = w->TwipsPerPixel();
  sysinput::Click(w->Button(11));
  EXPECT_FALSE(w->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->isVisible(); }, 3 * frmMain::kTrayCheckMs));
  EXPECT_TRUE(w->isMinimized());
  EXPECT_FALSE(w->TrayIcon()->Shown());

  w->showNormal();
  w->TrayIcon()->VisibleHook = [] { return true; };
  w->close();  // the window manager's close, as the tray button does
  EXPECT_FALSE(w->isVisible());
  QTest::qWait(frmMain::kTrayCheckMs + 300);
  EXPECT_FALSE(w->isVisible());
  w->ToggleWindow();
  EXPECT_TRUE(w->isVisible());

  // Minimised in place of the tray, the exit saves the place the window had.
  w->TrayIcon()->VisibleHook = [] { return false; };
  sysinput::Click(w->Button(11));
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->isVisible(); }, 3 * frmMain::kTrayCheckMs));
  Quit(w);
  EXPECT_EQ(settings.IniRead("Windows", "Width", ""), QString::number(std::lround(700 * tpp)));
  EXPECT_EQ(settings.IniRead("Windows", "Top", ""), QString::number(std::lround(50 * tpp)));
}

TEST_F(MainInput, WindowAndTrayShowTheApplicationsIcon) {
  auto w = Open(false);
  auto image = [](const QIcon& icon) {
    return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
  };
  const QImage installed = image(QIcon(QStringLiteral(SV_TEST_DATA "/../../share/icons/sonvale.svg")));
  ASSERT_FALSE(installed.isNull());
  EXPECT_EQ(image(w->windowIcon()), installed);
  EXPECT_EQ(image(w->TrayIcon()->Tray()->icon()), installed);
  QSet<QRgb> colours;  // the drawing, not one flat square
  for (int x = 0; x < installed.width(); ++x)
    for (int y = 0; y < installed.height(); ++y) colours << installed.pixel(x, y);
  EXPECT_GE(colours.size(), 8);
  Quit(w);
}

// Quit maximised, the window comes back maximised, and restoring it gives the place it had
// before it was maximised; quit normal, it comes back normal there.
TEST_F(MainInput, AMaximisedWindowComesBackMaximisedOverItsNormalPlace) {
  const QRect normal(60, 70, 650, 520);
  auto w = Open();
  w->setGeometry(normal);
  sysinput::Click(w->Button(9));
  ASSERT_TRUE(w->Maximised());
  Quit(w);

  w = Open();
  EXPECT_TRUE(w->Maximised());
  EXPECT_EQ(w->geometry(), w->screen()->availableGeometry());
  sysinput::Click(w->Button(9));
  EXPECT_FALSE(w->isMaximized());
  EXPECT_EQ(w->geometry(), normal);
  w->move(90, 100);  // moved after the restore: that place is the one kept
  Quit(w);

  w = Open();
  EXPECT_FALSE(w->isMaximized());
  EXPECT_EQ(w->geometry(), normal.translated(30, 30));
  Quit(w);
}

namespace {

// A 3 s song in a folder of its own, with lyrics of a line every half second beside it, or with
// a cover picture.
QString SongWith(const QString& folder, bool lyrics) {
  QDir().mkpath(folder);
  const QString song = folder + "/song.wav";
  EXPECT_TRUE(audiotest::WriteSine(song, 44100, 2, 440, 0.2, 3 * 44100));
  if (lyrics) {
    QFile lrc(folder + "/song.lrc");
    EXPECT_TRUE(lrc.open(QIODevice::WriteOnly));
    lrc.write("[00:00.00]one\n[00:00.50]two\n[00:01.00]three\n[00:01.50]four\n[00:02.00]five\n");
  } else {
    QImage cover(64, 64, QImage::Format_RGB32);
    cover.fill(QColor(200, 40, 90));
    EXPECT_TRUE(cover.save(folder + "/Cover.png"));
  }
  return song;
}

}  // namespace

// Opened again at the next start, paused where it was, a song shows what it shows when it is
// started and paused there: its cover and text, or its lyrics at the line of that moment.
TEST_F(MainInput, AResumedSongShowsWhatAStartedSongShows) {
  settings.Set(&Settings::Resume, 1);
  for (bool lyrics : {false, true}) {
    SCOPED_TRACE(lyrics ? "lyrics" : "cover");
    const QString song = SongWith(dir.filePath(lyrics ? "lyrics" : "cover"), lyrics);
    auto w = Open();
    frmPlayList* page = w->PlayList()->GetOne(0);
    page->Core().AddFile(song);
    page->PlayRow(page->List().ListCount() - 1);  // the list keeps the songs of the cases before
    ASSERT_NE(w->audio().CurrentStream, 0u);
    // Lyrics are read on a thread of their own and shown as soon as they are read.
    if (lyrics) (void)QTest::qWaitFor([&] { return w->LyricsLoaded(); }, 5000);
    ASSERT_EQ(w->LyricsLoaded(), lyrics);
    ModBass::SetPositionBytes(w->audio().Library(), w->audio().CurrentStream,
                              176400 * 6 / 5);  // 1.2 s: the line "three"
    sysinput::Click(w->Button(1));
    w->tmrLyrics_Timer();  // the tick that came last before the pause
    const QImage started = w->SongArea()->grab().toImage();
    Quit(w);

    w = Open();
    ASSERT_TRUE(w->Paused());
    if (lyrics) {
      // Read on a thread of their own, the lyrics show as soon as they are read.
      (void)QTest::qWaitFor([&] { return w->LyricsLoaded() && w->LyricOverlay()->isVisible(); }, 5000);
      // The highlighted line is the one of the moment, in view in the song area.
      QWidget* overlay = w->LyricOverlay();
      ASSERT_TRUE(overlay->isVisible());
      EXPECT_EQ(overlay->y(), 2 * modLrc::RowHeight);
      const int rowTop = overlay->mapTo(w->SongArea(), QPoint(0, 0)).y();
      EXPECT_GE(rowTop, 0);
      EXPECT_LE(rowTop + overlay->height(), w->SongArea()->height());
    } else {
      EXPECT_FALSE(w->ImageArea()->isHidden());
      EXPECT_EQ(w->SongArea()->grab().toImage(), started);
    }
    w->ShowIdle();
    Quit(w);
  }
}

// Moving the pointer with the right button held over the lyrics opens their menu once for the
// press, whether it began on a line or on the highlighted one.
TEST_F(MainInput, ARightButtonMoveOverTheLyricsOpensTheirMenuOncePerPress) {
  const QString song = SongWith(dir.filePath("lyrics"), true);
  auto w = Open();
  frmPlayList* page = w->PlayList()->GetOne(0);
  page->Core().AddFile(song);
  page->PlayRow(0);
  (void)QTest::qWaitFor([&] { return w->LyricsLoaded(); }, 5000);  // read on a thread of its own
  ASSERT_TRUE(w->LyricsLoaded());
  ModBass::SetPositionBytes(w->audio().Library(), w->audio().CurrentStream, 176400 * 6 / 5);
  sysinput::Click(w->Button(1));  // paused: the lines stay where they are
  w->tmrLyrics_Timer();
  QWidget* overlay = w->LyricOverlay();
  ASSERT_TRUE(overlay->isVisible());
  int menus = 0;
  w->Menu().SetShowHook([&](QMenu*) { return ++menus, 0; });
  QWindow* win = w->windowHandle();
  const QPoint onHighlight = overlay->mapTo(w.get(), overlay->rect().center());
  const QPoint onLine = onHighlight - QPoint(0, modLrc::RowHeight);
  ASSERT_EQ(w->childAt(onLine), w->LyricPanel());
  ASSERT_EQ(w->childAt(onHighlight), overlay);
  for (const QPoint& at : {onLine, onHighlight, onLine}) {
    const int before = menus;
    QTest::mousePress(win, Qt::RightButton, {}, at);
    for (int k = 1; k <= 4; ++k) QTest::mouseMove(win, at + QPoint(3 * k, 0));
    QTest::mouseRelease(win, Qt::RightButton, {}, at + QPoint(12, 0));
    EXPECT_EQ(menus, before + 1) << at.x() << "," << at.y();
  }
  w->ShowIdle();
  Quit(w);
}

// What the README tells a new user to choose is there under that name: every entry of the lyrics'
// menu, and every "選 單 → entry" of the main menu.
TEST_F(MainInput, TheReadmeNamesTheMenusEntriesAsTheyAre) {
  QFile file(QStringLiteral(SV_TEST_DATA "/../../README.md"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString readme = QString::fromUtf8(file.readAll());

  const QString song = SongWith(dir.filePath("lyrics"), true);
  auto w = Open();
  frmPlayList* page = w->PlayList()->GetOne(0);
  page->Core().AddFile(song);
  page->PlayRow(0);
  ModBass::SetPositionBytes(w->audio().Library(), w->audio().CurrentStream, 176400 * 6 / 5);
  sysinput::Click(w->Button(1));
  w->tmrLyrics_Timer();
  QStringList lyricEntries, mainEntries;
  w->Menu().SetShowHook([&](QMenu* m) {
    for (QAction* a : m->actions())
      if (!a->isSeparator()) lyricEntries << a->text();
    return 0;
  });
  QWidget* overlay = w->LyricOverlay();
  ASSERT_TRUE(overlay->isVisible());
  QTest::mouseClick(w->windowHandle(), Qt::RightButton, {},
                    overlay->mapTo(w.get(), overlay->rect().center()));
  ASSERT_EQ(lyricEntries.size(), 5);
  for (const QString& e : lyricEntries) EXPECT_TRUE(readme.contains(e)) << e.toStdString();

  w->Menu().SetShowHook([&](QMenu* m) {
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
      for (QAction* a : menu->actions()) {
        mainEntries << a->text();
        if (a->menu()) walk(a->menu());
      }
    };
    walk(m);
    return 0;
  });
  sysinput::Click(w->Button(7));
  const QRegularExpression path(QStringLiteral("選 單 → ([^\\s,;.()，。；（）]+)"));
  int named = 0;
  for (auto it = path.globalMatch(readme); it.hasNext(); ++named) {
    const QString entry = it.next().captured(1);
    EXPECT_TRUE(mainEntries.contains(entry)) << entry.toStdString();
  }
  EXPECT_GE(named, 3);  // adding songs, adding a folder, taking a removal back
  w->ShowIdle();
  Quit(w);
}
