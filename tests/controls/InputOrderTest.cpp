// Mouse input as the window system delivers it: presses, releases and double clicks go through
// the toolkit's own double-click detection (QTest's window-level events), so each control sees
// the second press of a double click exactly as a user's would arrive.

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include "ControlsTestUtil.h"
#include "controls/WindowMoveStarter.h"
#include "controls/clsFlatScrollBar.h"
#include "controls/clsListViewControl.h"
#include "controls/clsProgress.h"

using namespace ctl;

namespace {

using Log = std::vector<std::string>;

// A top-level window holding `child` at (10, 10), shown and exposed.
struct Shown {
  QWidget top;
  explicit Shown(QWidget* child, QSize size) {
    top.resize(size.width() + 20, size.height() + 20);
    child->setParent(&top);
    child->setGeometry(10, 10, size.width(), size.height());
    top.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&top));
  }
  QPoint At(QWidget* child, QPoint p) const { return child->mapTo(&top, p); }
  QWindow* Window() { return top.windowHandle(); }
};

}  // namespace

TEST(PictureBox, RaisesTheSystemsEventOrder) {
  auto* box = new PictureBox;
  Shown s(box, QSize(60, 30));
  Log log;
  QObject::connect(box, &PictureBox::MouseDown,
                   [&](int b, int, double, double) { log.push_back("Down" + std::to_string(b)); });
  QObject::connect(box, &PictureBox::MouseUp,
                   [&](int b, int, double, double) { log.push_back("Up" + std::to_string(b)); });
  QObject::connect(box, &PictureBox::Click, [&] { log.push_back("Click"); });
  QObject::connect(box, &PictureBox::DblClick, [&] { log.push_back("Dbl"); });
  const QPoint in = s.At(box, {30, 15});
  struct Case {
    const char* what;
    std::function<void()> act;
    Log want;
  } cases[] = {
      {"click", [&] { QTest::mouseClick(s.Window(), Qt::LeftButton, {}, in); }, {"Down1", "Up1", "Click"}},
      {"double click",
       [&] { QTest::mouseDClick(s.Window(), Qt::LeftButton, {}, in); },
       {"Down1", "Up1", "Click", "Dbl", "Up1"}},
      {"right double click",  // only the left button double-clicks; the right one never clicks
       [&] { QTest::mouseDClick(s.Window(), Qt::RightButton, {}, in); },
       {"Down2", "Up2", "Down2", "Up2"}},
      {"released outside",
       [&] {
         QTest::mousePress(s.Window(), Qt::LeftButton, {}, in);
         QTest::mouseRelease(s.Window(), Qt::LeftButton, {}, s.At(box, {70, 15}));
       },
       {"Down1", "Up1"}},
  };
  for (const Case& c : cases) {
    log.clear();
    c.act();
    EXPECT_EQ(log, c.want) << c.what;
  }
}

// On a slider each press of a double click is a click of its own: both set the position, and
// the drag ends with the last release.
TEST(clsProgress, EachPressOfADoubleClickSetsThePosition) {
  auto* box = new PictureBox;
  Shown s(box, QSize(200, 20));
  clsProgress bar{nullptr, 96};
  bar.SetTargetPictureBox(box);
  bar.Create();
  bar.SetMAX(100);
  int byMouse = 0, downs = 0;
  QObject::connect(&bar, &clsProgress::PositionSetByMouse, [&](double) { ++byMouse; });
  QObject::connect(&bar, &clsProgress::MouseDown, [&] { ++downs; });
  QTest::mouseDClick(s.Window(), Qt::LeftButton, {}, s.At(box, {50, 10}));
  EXPECT_EQ(byMouse, 2);
  EXPECT_EQ(downs, 2);
  EXPECT_EQ(bar.Value(), 25);
  EXPECT_FALSE(bar.MouseDriving());
}

TEST(WindowMoveStarter, StartsOnlyAfterTheDragDistanceWithTheButtonHeld) {
  auto* area = new PictureBox;  // a title strip
  Shown s(area, QSize(200, 40));
  bool allowed = true;
  int started = 0;
  WindowMoveStarter starter([&] { ++started; }, [&] { return allowed; });
  starter.Watch(area);
  const double d = QApplication::startDragDistance();
  const QPoint from = s.At(area, {20, 20});
  struct Case {
    const char* what;
    std::function<void()> act;
    int want;
  } cases[] = {
      {"press alone", [&] { QTest::mouseClick(s.Window(), Qt::LeftButton, {}, from); }, 0},
      {"double click", [&] { QTest::mouseDClick(s.Window(), Qt::LeftButton, {}, from); }, 0},
      {"drag shorter than the distance",
       [&] {
         Press(area, Qt::LeftButton, {20, 20});
         Move(area, Qt::LeftButton, {20 + d - 1, 20});
         Release(area, Qt::LeftButton, {20 + d - 1, 20});
       },
       0},
      {"drag by the distance, then further",
       [&] {
         Press(area, Qt::LeftButton, {20, 20});
         Move(area, Qt::LeftButton, {20, 20 + d});
         Move(area, Qt::LeftButton, {20, 20 + 3 * d});
         Release(area, Qt::LeftButton, {20, 20 + 3 * d});
       },
       1},
      {"moving without the button after a press elsewhere ended",
       [&] {
         Press(area, Qt::LeftButton, {20, 20});
         Move(area, Qt::NoButton, {20 + 3 * d, 20});
         Move(area, Qt::LeftButton, {20 + 6 * d, 20});
       },
       0},
      {"right-button drag",
       [&] {
         Press(area, Qt::RightButton, {20, 20});
         Move(area, Qt::RightButton, {20 + 3 * d, 20});
         Release(area, Qt::RightButton, {20 + 3 * d, 20});
       },
       0},
      {"not allowed (maximised)",
       [&] {
         allowed = false;
         Press(area, Qt::LeftButton, {20, 20});
         Move(area, Qt::LeftButton, {20 + 3 * d, 20});
         Release(area, Qt::LeftButton, {20 + 3 * d, 20});
         allowed = true;
       },
       0},
  };
  for (const Case& c : cases) {
    started = 0;
    c.act();
    EXPECT_EQ(started, c.want) << c.what;
  }
}

namespace {

struct HeldBar {
  clsListViewControl* list = new clsListViewControl(nullptr, 38);
  Shown shown{list, QSize(300, 400)};
  clsFlatScrollBar* bar = nullptr;
  HeldBar() {
    list->ColumnAdd(0, 200, "x");
    list->SetCount(100, false);
    QApplication::processEvents();
    bar = static_cast<clsFlatScrollBar*>(list->verticalScrollBar());
  }
  // Holds the left button for `ms` without moving the pointer.
  void Hold(QPoint at, int ms) {
    Press(bar, Qt::LeftButton, at);
    QTest::qWait(ms);
  }
};

}  // namespace

// Held on the track, the bar pages until the thumb reaches the pointer and stops there, as the
// system's bar does, though the pointer never moves; the track looks pressed only until then.
TEST(clsFlatScrollBar, AHeldTrackStopsPagingWhenTheThumbReachesThePointer) {
  HeldBar h;
  ASSERT_TRUE(h.bar->isVisible());
  const QPoint at(5, h.bar->height() / 2);
  ASSERT_TRUE(h.bar->Layout().after.contains(at));
  Press(h.bar, Qt::LeftButton, at);
  EXPECT_TRUE(h.bar->PartPressed(4));
  EXPECT_EQ(h.bar->value(), h.bar->pageStep());  // one page at once
  ASSERT_TRUE(QTest::qWaitFor([&] { return !h.bar->PartPressed(4); }, 3000));
  QTest::qWait(400);  // held on: nothing further
  const ScrollBarLayout l = h.bar->Layout();
  EXPECT_TRUE(l.thumb.contains(at) || l.before.contains(at)) << l.thumbPos;
  EXPECT_LT(h.bar->value(), h.bar->maximum());
  Release(h.bar, Qt::LeftButton, at);
  EXPECT_FALSE(h.bar->PartPressed(4));
}

// An arrow held while the pointer leaves it stops stepping and loses its pressed look within a
// tick; back on it, it steps again.
TEST(clsFlatScrollBar, AHeldArrowStepsOnlyWhileThePointerIsOnIt) {
  HeldBar h;
  const QPoint arrow(5, h.bar->height() - 5), off(5, h.bar->height() / 2);
  h.Hold(arrow, 400);
  const int stepped = h.bar->value();
  EXPECT_GT(stepped, 1);  // repeated after the delay
  Move(h.bar, Qt::LeftButton, off);
  EXPECT_FALSE(h.bar->PartPressed(2));
  QTest::qWait(200);
  EXPECT_EQ(h.bar->value(), stepped);
  Move(h.bar, Qt::LeftButton, arrow);
  EXPECT_TRUE(QTest::qWaitFor([&] { return h.bar->value() > stepped; }, 500));
  EXPECT_TRUE(h.bar->PartPressed(2));
  Release(h.bar, Qt::LeftButton, arrow);
}
