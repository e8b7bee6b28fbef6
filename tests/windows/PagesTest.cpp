#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <set>

#include "FakeMainWindow.h"
#include "app/Settings.h"
#include "audio/AudioLibrary.h"
#include "audio/ModBass.h"
#include "controls/ModMenu.h"
#include "controls/PictureBox.h"
#include "controls/clsFlatScrollBar.h"
#include "controls/clsListViewControl.h"
#include "desktop/ModDesktop.h"
#include "info/ModSongInfo.h"
#include "storage/ModDatabase.h"
#include "windows/IMainWindow.h"
#include "windows/ModDialogs.h"
#include "windows/SystemInput.h"
#include "windows/TagReadAhead.h"
#include "windows/clsPlayList.h"
#include "windows/frmPlayList.h"

namespace {

using FakeMain = FakeMainWindow;

ItemPtr Song(const QString& title) {
  auto e = std::make_shared<clsItem>();
  e->Title = title;
  e->FullTitle = title;
  e->File = "/nonexistent/" + title + ".mp3";
  e->Tag = true;  // details already read: the drawing does not open the file
  return e;
}

void Fill(frmPlayList& page, const QStringList& titles) {
  for (const QString& t : titles) page.List().ArrAdd(Song(t));
}

QStringList Titles(frmPlayList& page) {
  QStringList out;
  for (int i = 0; i < page.List().ListCount(); ++i) out << page.List().ArrItem(i)->Title;
  return out;
}

void Mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held,
           Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), b, held, mods);
  QApplication::sendEvent(w, &e);
}

// Row centres in the list's client coordinates.
QPoint RowPoint(int row) { return QPoint(20, row * 38 + 19); }

class Pages : public ::testing::Test {
 protected:
  void SetUp() override { main.settings().LoopIndex = 3; }
  FakeMain main;
};

}  // namespace

TEST_F(Pages, ColumnLayoutAndHeaderHits) {
  frmPlayList page(nullptr);
  page.SetMainWindow(&main);
  page.resize(500, 400);
  page.show();
  clsListViewControl* l = page.ListWindow();
  EXPECT_EQ(l->ColumnWidth(0), 148);
  EXPECT_EQ(l->ColumnWidth(1), 118);
  EXPECT_EQ(l->ColumnWidth(2), 148);
  EXPECT_EQ(l->ColumnWidth(3), 72);
  struct {
    int x, col;
  } hits[] = {{10, 0}, {200, 1}, {300, 2}, {450, 3}, {495, 0}};
  for (auto h : hits) EXPECT_EQ(page.ColumnAtX(h.x), h.col) << h.x;
  l->SetColumnWidth(0, 10);
  page.resize(500, 300);  // height only: widths untouched
  EXPECT_EQ(l->ColumnWidth(0), 10);
}

TEST_F(Pages, FirstHeaderClickSortsDescendingThenAscending) {
  frmPlayList page(nullptr);
  page.SetMainWindow(&main);
  page.resize(500, 400);
  Fill(page, {"b", "c", "a"});
  QTest::mouseClick(page.SortHeader(), Qt::LeftButton, {}, QPoint(10, 5));
  EXPECT_EQ(Titles(page), (QStringList{"c", "b", "a"}));
  QTest::mouseClick(page.SortHeader(), Qt::LeftButton, {}, QPoint(300, 5));  // another column, reversed
  EXPECT_EQ(page.ListWindow()->SortOrder(), 0);
  // A double click sorts once, not once and back again; a click after it sorts as before.
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  sysinput::DoubleClick(page.SortHeader(), {10, 5});
  EXPECT_EQ(Titles(page), (QStringList{"c", "b", "a"}));
  EXPECT_EQ(page.ListWindow()->SortOrder(), 1);
  sysinput::Click(page.SortHeader(), {10, 5});
  EXPECT_EQ(Titles(page), (QStringList{"a", "b", "c"}));
}

TEST_F(Pages, DragReorderTable) {
  struct Case {
    std::vector<int> selected;
    int dropY;
    QStringList want;
  } cases[] = {
      {{0, 1}, 3 * 38 + 19, {"C", "D", "A", "B", "E"}},
      {{3, 4}, 1 * 38 + 19, {"A", "D", "E", "B", "C"}},
      {{0}, 10000, {"B", "C", "D", "E", "A"}},
      {{2}, -5, {"C", "A", "B", "D", "E"}},
  };
  for (const auto& c : cases) {
    frmPlayList page(nullptr);
    page.SetMainWindow(&main);
    page.resize(500, 400);
    page.show();
    Fill(page, {"A", "B", "C", "D", "E"});
    clsListViewControl* l = page.ListWindow();
    QWidget* vp = l->viewport();
    for (int r : c.selected) l->SetRowSelection(r);
    const QPoint from = RowPoint(c.selected.front());
    Mouse(vp, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Mouse(vp, QEvent::MouseMove, from + QPoint(0, 20), Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(page.Dragging());
    const int y = std::min(c.dropY, l->Bottom() + 5);
    Mouse(vp, QEvent::MouseMove, QPoint(20, y), Qt::NoButton, Qt::LeftButton);
    Mouse(vp, QEvent::MouseButtonRelease, QPoint(20, y), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(page.Dragging());
    EXPECT_EQ(Titles(page), c.want);
    EXPECT_EQ(l->SelCount(), static_cast<int>(c.selected.size()));  // moved rows stay selected
  }
}

TEST_F(Pages, ListEventsWrapClickBelowAndDrop) {
  frmPlayList page(nullptr);
  page.SetMainWindow(&main);
  page.resize(500, 400);
  page.show();
  Fill(page, {"A", "B", "C"});
  clsListViewControl* l = page.ListWindow();
  QSignalSpy clicks(l, &clsListViewControl::Click);
  l->SelectOnlyItem(0);
  QTest::keyClick(l, Qt::Key_Up);
  EXPECT_EQ(l->GetFocusedItem(), 2);
  EXPECT_EQ(clicks.last().at(0).toInt(), 2);
  QTest::keyClick(l, Qt::Key_Down);
  EXPECT_EQ(l->GetFocusedItem(), 0);
  EXPECT_TRUE(l->Selected(0));
  EXPECT_EQ(l->SelCount(), 1);

  clicks.clear();
  QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, QPoint(20, 300));
  ASSERT_EQ(clicks.size(), 1);
  EXPECT_EQ(clicks[0].at(0).toInt(), 65535);

  // A double click below the rows plays nothing.
  page.List().PlayingByIndex(1);
  QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, QPoint(20, 300));
  EXPECT_EQ(page.List().IndexOfPlaying(), -1);

  QSignalSpy drops(l, &clsListViewControl::FilesDropped);
  QMimeData mime;
  mime.setUrls(
      {QUrl::fromLocalFile("/a/1.mp3"), QUrl::fromLocalFile("/b/2.mp3"), QUrl::fromLocalFile("/c/3.ogg")});
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(l->viewport(), &enter);
  QApplication::sendEvent(l->viewport(), &drop);
  ASSERT_EQ(drops.size(), 1);
  EXPECT_EQ(drops[0].at(0).toStringList(), (QStringList{"/a/1.mp3", "/b/2.mp3", "/c/3.ogg"}));

  QSignalSpy keys(l, &clsListViewControl::KeyDown);
  l->BlockKey(true);
  QTest::keyClick(l, Qt::Key_Down);
  EXPECT_EQ(keys.size(), 0);
}

TEST_F(Pages, QueuedRowPlaysNextAndMovesTheSequence) {
  frmPlayList page(nullptr);
  page.SetMainWindow(&main);
  for (int i = 0; i < 12; ++i) page.List().ArrAdd(Song(QString::number(i)));
  page.List().PlayingByIndex(2);
  page.List().followingByIndex(7);
  page.nLoopSong();
  EXPECT_EQ(page.List().IndexOfPlaying(), 7);
  EXPECT_EQ(page.List().indexOfFollowing(), 8);
  page.nLoopSong(true);  // previous
  EXPECT_EQ(page.List().IndexOfPlaying(), 6);
  page.List().PlayingByIndex(0);
  page.nLoopSong(true);
  EXPECT_EQ(page.List().IndexOfPlaying(), 11);
}

// Going back onto a queued song, or playing it by hand, is that song's turn: left queued, it
// would be the song that follows itself.
TEST_F(Pages, AQueuedSongStartedByPreviousOrByHandLeavesTheQueue) {
  for (int mode : {0, 1, 2, 3}) {
    SCOPED_TRACE(mode);
    main.settings().LoopIndex = mode;
    frmPlayList page(nullptr);
    page.SetMainWindow(&main);
    for (int i = 0; i < 12; ++i) page.List().ArrAdd(Song(QString::number(i)));
    page.PlayRow(5);
    page.List().QueueAdd(page.List().keyByIndex(4));
    page.List().QueueAdd(page.List().keyByIndex(9));
    page.nLoopSong(true);
    EXPECT_EQ(page.List().IndexOfPlaying(), 4);
    EXPECT_EQ(page.List().indexOfFollowing(), 9);
    EXPECT_EQ(page.List().Queue(), std::vector<int>{page.List().keyByIndex(9)});
    page.nLoopSong();
    EXPECT_EQ(page.List().IndexOfPlaying(), 9);
    EXPECT_EQ(page.List().indexOfFollowing(), 10);
    EXPECT_TRUE(page.List().Queue().empty());
    page.List().QueueAdd(page.List().keyByIndex(8));
    page.nLoopSong(true);
    EXPECT_EQ(page.List().IndexOfPlaying(), 8);
    EXPECT_EQ(page.List().indexOfFollowing(), 9);
    page.List().QueueAdd(page.List().keyByIndex(2));
    page.PlayRow(2);
    EXPECT_EQ(page.List().indexOfFollowing(), 3);
    EXPECT_TRUE(page.List().Queue().empty());
  }
}

TEST_F(Pages, TabStripLimitDeleteAndHits) {
  QWidget area;
  area.resize(400, 300);
  PictureBox tabs;
  tabs.resize(303, 24);
  clsPlayList strip;
  strip.SetMainWindow(&main);
  strip.Init(&area, &tabs);
  for (int i = 0; i < 15; ++i) ASSERT_TRUE(strip.Add());
  EXPECT_FALSE(strip.Add());
  EXPECT_EQ(strip.Count(), 15);
  ASSERT_EQ(main.messages.size(), 1);
  EXPECT_EQ(main.messages[0], QString::fromUtf8(clsPlayList::kLimitText));
  while (strip.Count() > 3) strip.Delete(strip.hBound());
  // Tabs 101 wide, the 303 - 303 = 0 remainder; hits are proportional.
  EXPECT_EQ(strip.TabAt(0), 0);
  EXPECT_EQ(strip.TabAt(100), 0);
  EXPECT_EQ(strip.TabAt(102), 1);
  EXPECT_EQ(strip.TabAt(302), 2);
  strip.Activate(2);
  frmPlayList* active = strip.Active();
  strip.Delete(0);  // left of the active tab: the same page stays shown
  EXPECT_EQ(strip.Active(), active);
  EXPECT_EQ(strip.ActiveID(), 1);
  strip.Delete(1);  // the active last tab: the new last one
  EXPECT_EQ(strip.ActiveID(), 0);
  strip.Delete(0);  // the only page stays
  EXPECT_EQ(strip.Count(), 1);
  EXPECT_EQ(strip.GetOne(-1)->Id(), -1);
}

TEST_F(Pages, DetailsAreReadAheadAsTheFirstDrawingWouldFillThemAndSortsSeeThem) {
  QWidget area;  // never shown: no row is drawn, so only the read-ahead reads
  area.resize(400, 300);
  PictureBox tabs;
  tabs.resize(300, 24);
  clsPlayList strip;
  strip.SetMainWindow(&main);
  strip.Init(&area, &tabs);
  ASSERT_TRUE(strip.Add());
  frmPlayList* page = strip.GetOne(0);
  const QString data = QStringLiteral(SV_TEST_DATA);
  const QStringList files{data + "/info/v23.mp3", data + "/info/v1.mp3", data + "/info/ape.mp3",
                          data + "/audio/cbr.mp3", data + "/nowhere/gone.mp3"};
  page->PopuLationStart();
  for (const QString& f : files) page->Core().AddFile(f);
  page->PopuLationFinish();
  EXPECT_FALSE(strip.ReadAhead().Idle());
  ASSERT_TRUE(QTest::qWaitFor([&] { return strip.ReadAhead().Idle(); }, 5000));
  EXPECT_EQ(strip.ReadAhead().Filled(), files.size());
  auto bytes = [](const clsItem& e) {
    QByteArray b;
    ModDatabase::PutItemToFile(b, e);
    return b;
  };
  for (int i = 0; i < files.size(); ++i) {
    clsItem drawn;
    drawn.File = files[i];
    ModSongInfo::LazyRead(drawn, ModSongInfo::TagCase::AsTagged);
    EXPECT_EQ(bytes(*page->List().P_Full_Item(i)), bytes(drawn)) << files[i].toStdString();
  }
  page->List().QSort2(0, page->List().ListCount() - 1, true);
  QStringList artists;
  for (int i = 0; i < page->List().ListCount(); ++i) artists << page->List().ArrItem(i)->Artist;
  EXPECT_EQ(artists, (QStringList{"", "", "ape artist", "some artist", "v1 artist"}));  // as tagged
  // Queued again with nothing missing, nothing is read.
  page->PopuLationFinish();
  EXPECT_TRUE(strip.ReadAhead().Idle());
}

TEST_F(Pages, TabDragIsOneMove) {
  QWidget area;
  area.resize(400, 300);
  PictureBox tabs;
  tabs.resize(400, 24);
  clsPlayList strip;
  strip.SetMainWindow(&main);
  strip.Init(&area, &tabs);
  for (int i = 0; i < 4; ++i) strip.Add();
  std::vector<frmPlayList*> before = strip.Tabs();
  strip.Activate(0);
  QTest::mousePress(&tabs, Qt::LeftButton, {}, QPoint(10, 10));
  Mouse(&tabs, QEvent::MouseMove, QPoint(250, 10), Qt::NoButton, Qt::LeftButton);
  QTest::mouseRelease(&tabs, Qt::LeftButton, {}, QPoint(250, 10));
  std::vector<frmPlayList*> after = strip.Tabs();
  EXPECT_EQ(after, (std::vector<frmPlayList*>{before[1], before[2], before[0], before[3]}));
  EXPECT_EQ(strip.ActiveID(), 2);
  EXPECT_EQ(after[2]->Id(), 2);
}

TEST_F(Pages, DeleteKeysAndDropOnTabWithCtrlCopies) {
  QWidget area;
  area.resize(500, 400);
  PictureBox tabs(&area);
  tabs.setGeometry(0, 0, 500, 24);
  QWidget pageArea(&area);
  pageArea.setGeometry(0, 30, 500, 370);
  clsPlayList strip;
  strip.SetMainWindow(&main);
  strip.Init(&pageArea, &tabs);
  strip.Add();
  strip.Add();
  strip.Activate(0);
  area.show();
  frmPlayList* page = strip.GetOne(0);
  Fill(*page, {"A", "B", "C", "D"});
  clsListViewControl* l = page->ListWindow();
  l->SetRowSelection(0);
  QTest::keyClick(l, Qt::Key_Delete);
  EXPECT_EQ(Titles(*page), (QStringList{"B", "C", "D"}));
  EXPECT_EQ(Titles(*strip.GetOne(-1)), (QStringList{"A"}));
  l->SetRowSelection(0);
  QTest::keyClick(l, Qt::Key_Delete, Qt::ShiftModifier);  // removed outright
  EXPECT_EQ(Titles(*strip.GetOne(-1)), (QStringList{"A"}));

  // drag row "C" onto tab 1 with Ctrl at the release: copied
  l->SetRowSelection(-1);
  l->SetRowSelection(0);
  QWidget* vp = l->viewport();
  Mouse(vp, QEvent::MouseButtonPress, RowPoint(0), Qt::LeftButton, Qt::LeftButton);
  Mouse(vp, QEvent::MouseMove, RowPoint(0) + QPoint(0, 20), Qt::NoButton, Qt::LeftButton);
  const QPoint overTab1 = vp->mapFrom(&area, QPoint(375, 10));
  Mouse(vp, QEvent::MouseMove, overTab1, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(page->DropTargetTab(), 1);
  Mouse(vp, QEvent::MouseButtonRelease, overTab1, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
  EXPECT_EQ(Titles(*page), (QStringList{"C", "D"}));
  EXPECT_EQ(Titles(*strip.GetOne(1)), (QStringList{"C"}));
  EXPECT_EQ(strip.GetOne(1)->List().ArrItem(0), page->List().ArrItem(0));  // the same record
}

TEST_F(Pages, RowColoursByState) {
  frmPlayList page(nullptr);
  page.SetMainWindow(&main);
  page.resize(500, 400);
  page.show();
  Fill(page, {"A", "B", "C", "D"});
  page.ListWindow()->SetRowSelection(0);
  page.List().PlayingByIndex(1);
  page.List().followingByIndex(2);
  QImage shot = page.ListWindow()->viewport()->grab().toImage();
  auto has = [&](int row, QColor c) {
    for (int y = row * 38; y < row * 38 + 38; ++y)
      for (int x = 0; x < 140; ++x)
        if (shot.pixelColor(x, y) == c) return true;
    return false;
  };
  EXPECT_TRUE(has(0, QColor(0, 130, 214)));   // selected
  EXPECT_TRUE(has(1, QColor(255, 48, 0)));    // playing
  EXPECT_TRUE(has(2, QColor(255, 121, 74)));  // following
  EXPECT_FALSE(has(3, QColor(255, 48, 0)));
  EXPECT_EQ(shot.pixelColor(140, 2), QColor(34, 39, 42));   // even row background
  EXPECT_EQ(shot.pixelColor(140, 40), QColor(38, 43, 46));  // odd row fill
}

TEST(PageTools, RatingUrlAndSearchText) {
  struct {
    double x;
    int stars;
  } zones[] = {{3, 0}, {5, 0}, {6, 1}, {20, 2}, {36, 3}, {50, 4}, {55, 5}, {5.5, 0}};
  for (auto z : zones) EXPECT_EQ(frmPlayList::RatingAtX(z.x), z.stars) << z.x;
  EXPECT_EQ(frmPlayList::RatingText(3), QString::fromUtf8("☆☆☆。。"));
  EXPECT_EQ(frmPlayList::RatingText(6), QString());
  EXPECT_EQ(frmPlayList::UrlEncode("A B"), "%41%20%42");
  EXPECT_EQ(frmPlayList::UrlEncode(QString::fromUtf8("中")), "%E4%B8%AD");
  EXPECT_EQ(frmPlayList::UrlEncode(""), "");
  clsItem e;
  e.Artist = "Ar";
  e.Title = "Ti";
  EXPECT_EQ(frmPlayList::WebSearchText(e), "ArTi");
  e.Album = "Al";
  EXPECT_EQ(frmPlayList::WebSearchText(e), "Ar [Al] Ti");
}

TEST(FlatScrollBar, Geometry) {
  // 100 rows, 10 a page, a 300-pixel bar with 17-pixel arrows.
  ScrollBarLayout l = ComputeScrollBarLayout(true, 300, 17, 17, 0, 99, 10, 0);
  EXPECT_TRUE(l.thumbSpace);
  EXPECT_EQ(l.trackLength, 266);
  EXPECT_EQ(l.thumbSize, 27);
  EXPECT_EQ(l.thumb.top(), 17);
  l = ComputeScrollBarLayout(true, 300, 17, 17, 0, 99, 10, 90);  // the end
  EXPECT_EQ(l.thumb.bottom() + 1, 300 - 17);
  l = ComputeScrollBarLayout(true, 300, 17, 17, 0, 9999, 10, 0);
  EXPECT_EQ(l.thumbSize, 8);  // never thinner than 8
  l = ComputeScrollBarLayout(true, 300, 17, 17, 0, 5, 10, 0);
  EXPECT_EQ(l.thumbSize, 0);  // page larger than the range
  l = ComputeScrollBarLayout(true, 40, 17, 17, 0, 99, 10, 0);
  EXPECT_FALSE(l.thumbSpace);
  EXPECT_TRUE(l.fillerShown);
  l = ComputeScrollBarLayout(true, 31, 17, 17, 0, 99, 10, 0);  // shorter than two arrows, odd
  EXPECT_EQ(l.first.height(), 15);
  EXPECT_EQ(l.second.top(), 16);
  EXPECT_EQ(l.filler.top(), 15);
  EXPECT_EQ(l.filler.height(), 1);
}

TEST_F(Pages, ShuffleCoversTheRowsThePageHasNow) {
  // Rows that came or went while another mode was on, then shuffle switched on: the next song is
  // another row of the page, never the playing one again nor a row past the end.
  struct Case {
    int rowsInShuffleMode, rowsNow;
  } cases[] = {{0, 6}, {10, 4}, {3, 8}};
  for (const auto& c : cases) {
    frmPlayList page(nullptr);
    page.SetMainWindow(&main);
    main.settings().LoopIndex = 4;
    page.PopuLationStart();
    Fill(page, QStringList(c.rowsInShuffleMode, "x"));
    page.PopuLationFinish();
    main.settings().LoopIndex = 3;
    page.PopuLationStart();
    while (page.List().ListCount() > c.rowsNow) page.List().ArrRemove(0);
    while (page.List().ListCount() < c.rowsNow) page.List().ArrAdd(Song("y"));
    page.PopuLationFinish();
    main.settings().LoopIndex = 4;
    std::set<int> played;
    page.PlayRow(0);
    for (int k = 0; k < c.rowsNow; ++k) {
      played.insert(page.List().IndexOfPlaying());
      ASSERT_NE(page.List().indexOfFollowing(), page.List().IndexOfPlaying()) << c.rowsInShuffleMode;
      page.nLoopSong();
    }
    EXPECT_EQ(played.size(), static_cast<size_t>(c.rowsNow)) << c.rowsInShuffleMode;  // each row once a round
  }
}

TEST_F(Pages, TabLooksRemainderAndDoubleClickedDrag) {
  QWidget area;
  area.resize(400, 300);
  PictureBox tabs;
  tabs.resize(300, 24);
  clsPlayList strip;
  strip.SetMainWindow(&main);
  strip.Init(&area, &tabs);
  for (int i = 0; i < 3; ++i) strip.Add();
  for (int i = 0; i < 3; ++i) strip.SetName(i, QString());  // no caption over the pixels read
  strip.Activate(0);
  struct Case {
    bool pressed;
    int hot;
    bool pointerHot;
    int tab;
    QColor fill, frame;
  } looks[] = {
      {true, -1, false, 0, QColor(47, 47, 47), QColor(255, 255, 255)},
      {false, -1, false, 0, QColor(56, 56, 56), QColor(119, 119, 119)},
      {false, 1, true, 1, QColor(51, 51, 51), QColor(187, 187, 187)},
      {false, 1, false, 1, QColor(64, 64, 64), QColor(0, 154, 255)},
      {false, 0, true, 0, QColor(56, 56, 56), QColor(119, 119, 119)},  // active wins over hot
      {false, -1, false, 2, QColor(34, 34, 34), QColor(85, 85, 85)},
  };
  for (const Case& c : looks) {
    strip.draw(c.pressed, c.hot, c.pointerHot);
    const QImage img = tabs.Image();
    const int x = c.tab * 100;
    EXPECT_EQ(img.pixelColor(x + 50, 12), c.fill) << c.pressed << c.hot << c.pointerHot;
    EXPECT_EQ(img.pixelColor(x + 1, 12), c.frame) << c.pressed << c.hot << c.pointerHot;
  }

  // 100 columns for 3 tabs: tabs 33 wide, the last column undrawn but hitting the last tab.
  tabs.resize(100, 24);
  strip.Activate(2);
  strip.draw(false, -1, false);
  EXPECT_EQ(tabs.Image().pixelColor(98, 12), QColor(119, 119, 119));
  EXPECT_EQ(tabs.Image().pixelColor(99, 12), QColor(34, 34, 34));
  EXPECT_EQ(strip.TabAt(99), 2);
  tabs.resize(2, 24);  // narrower than the tab count: nothing drawn, the last tab hit
  strip.draw(true, -1, false);
  EXPECT_EQ(tabs.Image().pixelColor(0, 12), QColor(34, 34, 34));
  EXPECT_EQ(strip.TabAt(0), 2);

  // After a double click the first tab change of a drag does not reorder; the next one does, with
  // the tab the user holds (not the neighbour the ignored step passed over), and only the moved
  // page is shown.
  tabs.resize(300, 24);
  strip.Activate(0);
  const std::vector<frmPlayList*> before = strip.Tabs();
  QTest::mousePress(&tabs, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseRelease(&tabs, Qt::LeftButton, {}, QPoint(10, 10));
  Mouse(&tabs, QEvent::MouseButtonDblClick, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
  Mouse(&tabs, QEvent::MouseMove, QPoint(150, 10), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(strip.Tabs(), before);
  EXPECT_EQ(strip.ClickID, 0);
  Mouse(&tabs, QEvent::MouseMove, QPoint(250, 10), Qt::NoButton, Qt::LeftButton);
  QTest::mouseRelease(&tabs, Qt::LeftButton, {}, QPoint(250, 10));
  EXPECT_EQ(strip.Tabs(), (std::vector<frmPlayList*>{before[1], before[2], before[0]}));
  EXPECT_EQ(strip.Active(), before[0]);
  EXPECT_EQ(strip.ClickID, 2);
  int shown = 0;
  for (frmPlayList* p : strip.Tabs()) shown += p->isHidden() ? 0 : 1;
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(strip.GetOne(-1)->isHidden());
}

TEST_F(Pages, ScrollBarPartsInTheDarkTheme) {
  frmPlayList page(nullptr);
  page.SetMainWindow(&main);
  page.resize(500, 400);
  page.show();
  Fill(page, QStringList(100, "x"));
  QApplication::processEvents();  // the scroll area lays its bars out
  QScrollBar* bar = page.ListWindow()->verticalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  ASSERT_EQ(bar->height(), 383);  // the full height: no horizontal bar, so no corner below
  // A 383-pixel bar: arrows 17, thumb 10/100 of the 349-pixel track from 17 to 52.
  QImage img = bar->grab().toImage();
  EXPECT_EQ(img.pixelColor(0, 0), QColor(0, 0, 0));      // arrow outline
  EXPECT_EQ(img.pixelColor(5, 5), QColor(55, 55, 55));   // arrow
  EXPECT_EQ(img.pixelColor(14, 5), QColor(34, 34, 34));  // the 5-pixel strip beside it
  EXPECT_EQ(img.pixelColor(5, 30), QColor(55, 55, 55));  // thumb
  EXPECT_EQ(img.pixelColor(14, 30), QColor(34, 34, 34));
  EXPECT_EQ(img.pixelColor(5, 200), QColor(34, 34, 34));  // track after the thumb
  EXPECT_EQ(img.pixelColor(5, 378), QColor(55, 55, 55));  // second arrow, at the list's bottom
  QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(5, 30));
  EXPECT_EQ(bar->grab().toImage().pixelColor(5, 30), QColor(45, 45, 45));  // thumb held
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(5, 30));
  EXPECT_EQ(bar->grab().toImage().pixelColor(5, 30), QColor(55, 55, 55));
  // Columns wider than the list: both bars, and the corner between them in the track colour.
  clsListViewControl* l = page.ListWindow();
  l->SetColumnWidth(0, 1000);
  QApplication::processEvents();
  ASSERT_TRUE(l->horizontalScrollBar()->isVisible());
  EXPECT_EQ(bar->height(), 383 - 17);
  EXPECT_EQ(l->grab().toImage().pixelColor(l->width() - 5, l->height() - 5), QColor(34, 34, 34));
}

TEST_F(Pages, RowToolsPlacesAndClicks) {
  frmPlayList page(nullptr);
  page.SetMainWindow(&main);
  page.resize(500, 400);
  page.show();
  Fill(page, QStringList{"A", "B", "C"} + QStringList(20, "x"));
  QApplication::processEvents();
  page.List().ArrItem(1)->Artist = "A&B";
  page.List().ArrItem(1)->Title = QString::fromUtf8("中 #");
  clsListViewControl* l = page.ListWindow();
  QWidget* vp = l->viewport();
  const int right = l->ColumnsWidth();  // row 1: bottom 76 in the list
  Mouse(vp, QEvent::MouseMove, RowPoint(1), Qt::NoButton, Qt::NoButton);
  const QRect want[4] = {{right - 175, 74, 35, 16},
                         {right - 139, 74, 40, 16},
                         {right - 98, 74, 30, 16},
                         {right - 67, 75, 65, 16}};
  for (int t = 0; t < 4; ++t) {
    EXPECT_FALSE(page.Tool(t)->isHidden()) << t;
    EXPECT_EQ(page.Tool(t)->geometry(), want[t]) << t;
  }
  ASSERT_EQ(l->Bottom(), 383);  // no horizontal bar: the columns fit
  // Hover zone of picNext (5..30): the frame lights up, and goes out when the pointer leaves the
  // tool, also straight for its neighbour.
  QEnterEvent enter(QPointF(15, 8), QPointF(15, 8), page.Tool(0)->mapToGlobal(QPointF(15, 8)));
  QApplication::sendEvent(page.Tool(0), &enter);
  Mouse(page.Tool(0), QEvent::MouseMove, QPoint(15, 8), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(page.Tool(0)->Image().pixelColor(0, 8), QColor(119, 119, 119));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(page.Tool(0), &leave);
  EXPECT_EQ(page.Tool(0)->Image().pixelColor(0, 8), QColor(85, 85, 85));
  Mouse(page.Tool(0), QEvent::MouseMove, QPoint(15, 8), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(page.Tool(0)->Image().pixelColor(0, 8), QColor(119, 119, 119));
  Mouse(page.Tool(0), QEvent::MouseMove, QPoint(2, 8), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(page.Tool(0)->Image().pixelColor(0, 8), QColor(85, 85, 85));

  QTest::mousePress(page.Tool(3), Qt::LeftButton, {}, QPoint(20, 8));
  EXPECT_EQ(page.List().ArrItem(1)->Rating, 2);
  QTest::mousePress(page.Tool(0), Qt::LeftButton, {}, QPoint(10, 8));
  EXPECT_EQ(page.List().indexOfFollowing(), 1);

  QStringList opened;
  ModDesktop::SetHook([&](const QString& a) { opened << a; });
  int choice = 1;
  main.Menu().SetShowHook([&](QMenu*) { return choice; });
  QTest::mousePress(page.Tool(2), Qt::LeftButton, {}, QPoint(10, 8));
  choice = 2;
  QTest::mousePress(page.Tool(2), Qt::LeftButton, {}, QPoint(10, 8));
  choice = 0;
  QTest::mousePress(page.Tool(2), Qt::LeftButton, {}, QPoint(10, 8));
  QTest::mousePress(page.Tool(1), Qt::LeftButton, {}, QPoint(10, 8));  // no such file: nothing
  QTemporaryDir dir;
  const QString file = dir.filePath("it's \"quoted\".mp3");
  QFile(file).open(QIODevice::WriteOnly);
  page.List().ArrItem(1)->File = file;
  QTest::mousePress(page.Tool(1), Qt::LeftButton, {}, QPoint(10, 8));
  main.Menu().SetShowHook({});
  ModDesktop::SetHook({});
  // The toolkit writes percent-encoded letters and digits as they stand (the same address); what
  // would change the query stays encoded.
  EXPECT_EQ(opened.join('\n').toStdString(),
            QStringList({"https://www.google.com/search?q=A%26B%E4%B8%AD%20%23",
                         "https://www.youtube.com/results?search_query=A%26B%E4%B8%AD%20%23",
                         "show:" + QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)})
                .join('\n')
                .toStdString());

  // The first row (top at the list's top) and a row cut off by the bottom get no tools.
  Mouse(vp, QEvent::MouseMove, RowPoint(0), Qt::NoButton, Qt::NoButton);
  EXPECT_TRUE(page.Tool(0)->isHidden());
  Mouse(vp, QEvent::MouseMove, RowPoint(1), Qt::NoButton, Qt::NoButton);
  Mouse(vp, QEvent::MouseMove, RowPoint(9), Qt::NoButton, Qt::NoButton);  // bottom 380 of 383
  EXPECT_FALSE(page.Tool(3)->isHidden());
  Mouse(vp, QEvent::MouseMove, QPoint(20, l->Bottom() - 1), Qt::NoButton, Qt::NoButton);
  EXPECT_TRUE(page.Tool(3)->isHidden());
}

TEST_F(Pages, TransfersKeepThePlayingMarkOnlyWhereTheSongStays) {
  frmPlayList from(nullptr), to(nullptr), full(nullptr);
  from.SetMainWindow(&main);
  to.SetMainWindow(&main);
  full.SetMainWindow(&main);
  to.SetId(1);
  full.SetId(2);
  Fill(from, {"A", "B", "C"});
  full.PopuLationStart();
  for (int i = 0; i < 10000; ++i) full.List().ArrAdd(Song("f"));
  full.PopuLationFinish();
  from.List().PlayingByIndex(1);
  // A full target takes nothing: the rows and the playing mark stay.
  from.ListWindow()->SetSelectList(true);
  from.SendSelectedTo(&full);
  EXPECT_EQ(Titles(from), (QStringList{"A", "B", "C"}));
  EXPECT_EQ(from.List().IndexOfPlaying(), 1);
  // A move of the playing song: it leaves this page's mark; a copy keeps it.
  from.ListWindow()->SetSelectList(false);
  from.ListWindow()->SetRowSelection(1);
  from.SendSelectedTo(&to, true);
  EXPECT_EQ(from.List().IndexOfPlaying(), 1);
  from.SendSelectedTo(&to);
  EXPECT_EQ(Titles(from), (QStringList{"A", "C"}));
  EXPECT_EQ(Titles(to), (QStringList{"B", "B"}));
  EXPECT_EQ(from.List().IndexOfPlaying(), -1);
  from.SendSelectedTo(&from);  // nothing selected any more, and never to itself
  EXPECT_EQ(Titles(from), (QStringList{"A", "C"}));

  // Selecting row -1 means every row, both ways.
  from.ListWindow()->SetSelected(-1, true);
  EXPECT_EQ(from.ListWindow()->SelCount(), 2);
  from.ListWindow()->SetSelected(-1, false);
  EXPECT_EQ(from.ListWindow()->SelCount(), 0);
}

TEST_F(Pages, PickersStartAtFolderPathAndStoreTheFolder) {
  QTemporaryDir dir;
  const QString savedFilter = ModBass::OpenFilter;
  Settings settings;
  settings.Load(dir.filePath("Setting.ini"));
  ModBass::OpenFilter = "All|*.mp3;*.ogg|MP3|*.mp3";
  QString start, filter;
  QStringList files{"/music/a/1.mp3", "/music/a/2.mp3"};
  QString folder;
  DialogSeams seams;
  seams.FilesHook = [&](const QString& s, const QString& f) {
    start = s, filter = f;
    return files;
  };
  seams.FolderHook = [&](const QString& s) {
    start = s;
    return folder;
  };

  EXPECT_EQ(ModDialogs::ShowOpenDialog(seams, settings, nullptr), files);
  EXPECT_EQ(start, "");  // no FolderPath yet
  EXPECT_EQ(filter, "All (*.mp3 *.ogg);;MP3 (*.mp3)");
  EXPECT_EQ(settings.IniRead("Setting", "FolderPath", ""), "/music/a/");
  ModDialogs::ShowOpenDialog(seams, settings, nullptr);
  EXPECT_EQ(start, "/music/a/");
  files.clear();  // cancelled: the folder stays
  EXPECT_TRUE(ModDialogs::ShowOpenDialog(seams, settings, nullptr).isEmpty());
  EXPECT_EQ(settings.IniRead("Setting", "FolderPath", ""), "/music/a/");

  settings.Set(&Settings::FolderPath, QString());
  folder = "";
  EXPECT_EQ(ModDialogs::BrowseForFolder(seams, settings, nullptr), "");
  EXPECT_EQ(start, QDir::homePath());
  folder = dir.path();
  EXPECT_EQ(ModDialogs::BrowseForFolder(seams, settings, nullptr), dir.path());
  EXPECT_EQ(settings.IniRead("Setting", "FolderPath", ""), dir.path());
  ModDialogs::BrowseForFolder(seams, settings, nullptr);
  EXPECT_EQ(start, dir.path());

  ModBass::OpenFilter = savedFilter;
}

namespace {
// Records what a song start asks of the main window, in order.
struct RecordingMain : FakeMain {
  QStringList calls;
  void HideAlbumArt() override { calls << "HideAlbumArt"; }
  void SetPlayingCue(bool) override { calls << "SetPlayingCue"; }
  void ShowAlbumArt(const QString&) override { calls << "ShowAlbumArt"; }
  void SetNowPlaying(const clsItem& e) override { calls << "SetNowPlaying " + e.FullTitle; }
  void SendNowPlaying(const QString&) override { calls << "SendNowPlaying"; }
  void StartPlaybackTimers() override { calls << "StartPlaybackTimers"; }
  void EnableSeekBar(bool spectrum) override { calls << QString("EnableSeekBar %1").arg(spectrum); }
  void ShowPauseButton() override { calls << "ShowPauseButton"; }
  void DrawSongInfo() override { calls << "DrawSongInfo"; }
  void SetWindowTitle(const QString& t) override { calls << "SetWindowTitle " + t; }
  void SetIconTip(const QString& t) override { calls << "SetIconTip " + t; }
  void ShowIdle() override { calls << "ShowIdle"; }
};
}  // namespace

TEST(PagePlay, StartStepsAndTheFailureRules) {
  RecordingMain main;
  ASSERT_TRUE(main.audio().Library().Init(0, 44100));
  main.settings().LoopIndex = 3;
  main.settings().MSN = 0;
  main.settings().Vis = 0;
  QTemporaryDir dir;
  const QString broken = dir.filePath("broken.mp3");
  {
    QFile f(broken);
    f.open(QIODevice::WriteOnly);
    f.write("not a sound at all, only text");
  }
  frmPlayList page(nullptr);
  page.SetMainWindow(&main);
  ItemPtr good = Song("good"), missing = Song("missing"), bad = Song("bad");
  good->File = SV_TEST_DATA "/audio/stereo44.wav";
  bad->File = broken;
  page.List().ArrAdd(good);
  page.List().ArrAdd(missing);
  page.List().ArrAdd(bad);

  page.PlayRow(0);
  const AudioLibrary::Handle playing = main.audio().CurrentStream;
  ASSERT_NE(playing, 0u);
  const QString full = good->FullTitle;  // read afresh from the file
  EXPECT_EQ(main.calls,
            (QStringList{"HideAlbumArt", "SetPlayingCue", "ShowAlbumArt", "SetNowPlaying " + full,
                         "StartPlaybackTimers", "EnableSeekBar 0", "ShowPauseButton", "DrawSongInfo",
                         "SetWindowTitle " + full, "SetIconTip " + AppTitleText() + "\r\n" + full}));
  EXPECT_EQ(page.List().indexOfFollowing(), 1);

  // A missing file: marked as playing, but the song before plays on and nothing else changes.
  main.calls.clear();
  page.nLoopSong();
  EXPECT_EQ(page.List().IndexOfPlaying(), 1);
  EXPECT_EQ(page.List().indexOfFollowing(), 2);
  EXPECT_EQ(main.audio().CurrentStream, playing);
  EXPECT_TRUE(main.calls.isEmpty());

  // A file that does not decode is passed over: the next song in order starts in its place, and
  // the row says why.
  page.nLoopSong();
  EXPECT_EQ(main.calls.mid(0, 3), (QStringList{"HideAlbumArt", "SetPlayingCue", "HideAlbumArt"}));
  EXPECT_EQ(page.List().IndexOfPlaying(), 0);
  EXPECT_NE(main.audio().CurrentStream, 0u);
  EXPECT_EQ(main.audio().Library().StreamFileName(main.audio().CurrentStream), good->File);
  EXPECT_FALSE(page.UnplayableReason(broken).isEmpty());

  // With nothing else that plays (a missing file is passed over too, once one has failed), the
  // list ends stopped after one round.
  page.List().ArrRemove(0);
  page.List().PlayingByIndex(1);
  main.calls.clear();
  page.nPlaySoung();
  EXPECT_EQ(main.audio().CurrentStream, 0u);
  EXPECT_TRUE(main.calls.contains("ShowIdle"));
  EXPECT_EQ(page.UnplayableReason(missing->File), QStringLiteral("找不到檔案"));

  main.audio().Library().Free();
}
