// The self-drawn controls worked from the keyboard: the bars' keys, and the focus mark that shows
// which control the keyboard is on, from Tab or a key, never from the mouse alone.

#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTest>

#include "ControlsTestUtil.h"
#include "controls/FocusMark.h"
#include "controls/ModTheme.h"
#include "controls/clsListViewControl.h"
#include "controls/clsProgress.h"

using namespace ctl;

namespace {

QRgb FocusColour() { return BgrColour(ModTheme::FocusMark).rgb() & 0xFFFFFF; }

struct Bar {
  QWidget top;
  PictureBox* box = new PictureBox(&top);
  PictureBox* other = new PictureBox(&top);
  clsProgress bar{nullptr, 96};
  std::vector<double> byUser;

  Bar() {
    top.resize(300, 60);
    box->setGeometry(0, 0, 200, 15);
    other->setGeometry(0, 30, 50, 15);
    bar.SetTargetPictureBox(box);
    bar.Create();
    bar.SetProgressHeightDelta(0);
    bar.SetMAX(10000);
    bar.SetPageSize(200);
    bar.SetValue(5000);
    QObject::connect(&bar, &clsProgress::PositionSetByMouse, [this](double p) { byUser.push_back(p); });
    top.show();
    top.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&top));
  }
  void Key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(box, k, m); }
  QRgb Frame() { return Pixel(*box, 100, 0); }  // the track's top line
};

}  // namespace

TEST(KeyboardFocus, BarKeysStepLikeTheWheelAndPageByFiveSteps) {
  Bar b;
  b.box->setFocus(Qt::TabFocusReason);
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    double want;
  } cases[] = {
      {Qt::Key_Right, Qt::NoModifier, 5200},   {Qt::Key_Up, Qt::NoModifier, 5400},
      {Qt::Key_Left, Qt::NoModifier, 5200},    {Qt::Key_Down, Qt::NoModifier, 5000},
      {Qt::Key_PageUp, Qt::NoModifier, 6000},  {Qt::Key_PageDown, Qt::NoModifier, 5000},
      {Qt::Key_End, Qt::NoModifier, 10000},    {Qt::Key_Right, Qt::NoModifier, 10000},
      {Qt::Key_Home, Qt::NoModifier, 0},       {Qt::Key_Left, Qt::NoModifier, 0},
      {Qt::Key_Right, Qt::ControlModifier, 0},  // the window's song key, not the bar's
      {Qt::Key_A, Qt::NoModifier, 0},
  };
  std::vector<double> want;
  for (const Case& c : cases) {
    SCOPED_TRACE(QKeySequence(c.key | c.mods).toString().toStdString());
    const size_t before = b.byUser.size();
    b.Key(c.key, c.mods);
    EXPECT_EQ(b.bar.Value(), c.want);
    const bool moves = c.mods == Qt::NoModifier && c.key != Qt::Key_A;
    EXPECT_EQ(b.byUser.size(), before + (moves ? 1 : 0)) << "a step is the user's change";
  }
  b.bar.SetEnabled(false);  // a disabled bar (nothing plays) does not move
  b.box->setFocus(Qt::TabFocusReason);
  b.Key(Qt::Key_End);
  EXPECT_EQ(b.bar.Value(), 0);
}

// The mark comes with a focus by Tab or with a key on the focused bar; the mouse (a click, the
// bars' focus on hover) never shows it, and a press or the focus leaving takes it away.
TEST(KeyboardFocus, TheMarkShowsForTheKeyboardOnly) {
  Bar b;
  const QRgb plain = b.Frame();
  ASSERT_NE(plain, FocusColour());
  struct Step {
    const char* what;
    std::function<void()> act;
    bool shown;
  } steps[] = {
      {"hover focus", [&] { b.bar.SetFocus(); }, false},
      {"a key on it", [&] { b.Key(Qt::Key_Right); }, true},
      {"a press",
       [&] {
         Press(b.box, Qt::LeftButton, {20, 5});
         Release(b.box, Qt::LeftButton, {20, 5});
       },
       false},
      {"focus elsewhere", [&] { b.other->setFocus(Qt::TabFocusReason); }, false},
      {"Tab", [&] { b.box->setFocus(Qt::TabFocusReason); }, true},
      {"focus away", [&] { b.other->setFocus(Qt::MouseFocusReason); }, false},
      {"Shift+Tab", [&] { b.box->setFocus(Qt::BacktabFocusReason); }, true},
      {"click focus",
       [&] {
         b.other->setFocus(Qt::MouseFocusReason);
         b.box->setFocus(Qt::MouseFocusReason);
       },
       false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(b.bar.FocusShown(), s.shown);
    EXPECT_EQ(b.Frame(), s.shown ? FocusColour() : plain);
  }
}

TEST(KeyboardFocus, TheListFramesItsFocusedRow) {
  QWidget top;
  top.resize(320, 240);
  auto* list = new clsListViewControl(&top, 38);
  auto* other = new QWidget(&top);
  other->setFocusPolicy(Qt::StrongFocus);
  list->setGeometry(0, 0, 300, 200);
  list->ColumnAdd(0, 280, QStringLiteral("標題"));
  list->SetCount(5, false);
  top.show();
  top.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&top));
  auto pixel = [&](int y) { return list->viewport()->grab().toImage().pixel(150, y) & 0xFFFFFF; };
  const int row1 = list->GetItemRect(1).top();

  other->setFocus(Qt::MouseFocusReason);
  list->setFocus(Qt::TabFocusReason);  // no row yet: the whole list is framed
  EXPECT_TRUE(list->FocusShown());
  EXPECT_EQ(pixel(0), FocusColour());
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Down);
  ASSERT_EQ(list->GetFocusedItem(), 1);
  EXPECT_EQ(pixel(row1), FocusColour());
  EXPECT_NE(pixel(0), FocusColour());

  // A click on a row focuses the list as ever, with no mark.
  Press(list->viewport(), Qt::LeftButton, list->GetItemRect(3).center());
  Release(list->viewport(), Qt::LeftButton, list->GetItemRect(3).center());
  EXPECT_FALSE(list->FocusShown());
  EXPECT_NE(pixel(list->GetItemRect(3).top()), FocusColour());
  QTest::keyClick(list, Qt::Key_Up);  // then a key shows where the keyboard is
  EXPECT_EQ(pixel(list->GetItemRect(2).top()), FocusColour());
  other->setFocus(Qt::TabFocusReason);
  EXPECT_FALSE(list->FocusShown());
}
