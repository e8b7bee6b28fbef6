// The self-drawn controls as a screen reader sees them through the toolkit's accessibility
// interfaces: roles, names, states, values and actions, and the lyric line told at most once a
// second.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>
#include <memory>

#include "ControlsTestUtil.h"
#include "controls/AccessibleButton.h"
#include "controls/AccessibleFactory.h"
#include "controls/ITabStripAccess.h"
#include "controls/LyricAnnouncer.h"
#include "controls/ModTextMove.h"
#include "controls/clsListViewControl.h"
#include "controls/clsProgress.h"

namespace {

QAccessibleInterface* Of(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

struct Top {
  QWidget top;
  Top() {
    AccessibleFactory::Install();
    top.resize(400, 300);
  }
};

class FakeStrip : public QObject, public ITabStripAccess {
 public:
  QStringList names{"播放清單", "搖滾", "爵士"};
  int current = 0;
  int TabCount() const override { return int(names.size()); }
  QString TabName(int tab) const override { return names.value(tab); }
  int CurrentTab() const override { return current; }
  void ChooseTab(int tab) override { current = tab; }
  QRect TabRect(int tab) const override { return QRect(tab * 100, 0, 100, 25); }
};

}  // namespace

TEST(Accessibility, ButtonsAreNamedByCaptionOrToolTipAndPressLikeAClick) {
  Top t;
  t.top.show();
  struct Case {
    const char* caption;
    const char* tip;
    const char* name;
  } cases[] = {
      {"下一首", "播放下一首", "下一首"},
      {"播 放", "播放", "播放"},  // the spaces that spread the caption are not read
      {"\u2573", "結束程式", "結束程式"},
      {"", "切換播放模式", "切換播放模式"},
      {"Play next", "", "Play next"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    auto* box = new PictureBox(&t.top);
    AccessibleFactory::Mark(box, AccessibleFactory::Kind::Button);
    box->setAccessibleName(QString::fromUtf8(c.caption));
    box->setToolTip(QString::fromUtf8(c.tip));
    box->show();
    QAccessibleInterface* a = Of(box);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->role(), QAccessible::Button);
    EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(c.name));
    EXPECT_EQ(a->text(QAccessible::Description), QString::fromUtf8(c.tip));
    int clicks = 0;
    QObject::connect(box, &PictureBox::Click, [&] { ++clicks; });
    ASSERT_TRUE(a->actionInterface());
    EXPECT_TRUE(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, 0) << "the press waits until the reader's call has returned";
    QTest::qWait(1);
    EXPECT_EQ(clicks, 1);
    box->hide();  // a button that is not there is not pressed
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTest::qWait(1);
    EXPECT_EQ(clicks, 1);
  }
}

TEST(Accessibility, SlidersGiveTheirValueAndTheTextTheyShow) {
  Top t;
  auto* seekBox = new PictureBox(&t.top);
  auto* volumeBox = new PictureBox(&t.top);
  seekBox->setGeometry(0, 0, 200, 15);
  volumeBox->setGeometry(0, 20, 60, 15);
  t.top.show();
  clsProgress seek(nullptr, 96), volume(nullptr, 96);
  seek.SetTargetPictureBox(seekBox);
  seek.Create();
  seek.SetMAX(240);
  seek.SetCaptionOf([](double v) { return QStringLiteral("%1 s").arg(int(v)); });
  volume.SetTargetPictureBox(volumeBox);
  volume.Create();
  volume.SetMAX(10000);
  volume.SetPageSize(200);
  seekBox->setAccessibleName(QStringLiteral("播放位置"));
  volumeBox->setToolTip(QStringLiteral("音量"));
  seek.SetValue(61.5);
  volume.SetValue(2500);

  QAccessibleInterface* s = Of(seekBox);
  QAccessibleInterface* v = Of(volumeBox);
  ASSERT_TRUE(s && v);
  EXPECT_EQ(s->role(), QAccessible::Slider);
  EXPECT_EQ(s->text(QAccessible::Name), QStringLiteral("播放位置"));
  EXPECT_EQ(v->text(QAccessible::Name), QStringLiteral("音量"));  // from the tool tip
  ASSERT_TRUE(s->valueInterface() && v->valueInterface());
  EXPECT_DOUBLE_EQ(s->valueInterface()->currentValue().toDouble(), 61.5);
  EXPECT_DOUBLE_EQ(s->valueInterface()->maximumValue().toDouble(), 240);
  EXPECT_DOUBLE_EQ(s->valueInterface()->minimumValue().toDouble(), 0);
  EXPECT_EQ(s->text(QAccessible::Value), QStringLiteral("61 s"));
  EXPECT_EQ(s->text(QAccessible::Description), QStringLiteral("61 s"));
  EXPECT_EQ(v->text(QAccessible::Value), QStringLiteral("25 %"));
  EXPECT_EQ(v->valueInterface()->minimumStepSize().toInt(), 200);

  // A value the reader sets is the user's change, as a wheel notch is: clamped and reported.
  std::vector<double> byUser;
  QObject::connect(&volume, &clsProgress::PositionSetByMouse, [&](double p) { byUser.push_back(p); });
  v->valueInterface()->setCurrentValue(12000.0);
  EXPECT_EQ(volume.Value(), 10000);
  EXPECT_EQ(byUser, std::vector<double>{10000});
  volume.SetEnabled(false);  // a disabled bar takes no value
  v->valueInterface()->setCurrentValue(100.0);
  EXPECT_EQ(volume.Value(), 10000);
  EXPECT_TRUE(v->state().disabled);
}

TEST(Accessibility, TheTabStripIsAListOfPageTabs) {
  Top t;
  auto* box = new PictureBox(&t.top);
  box->setGeometry(10, 10, 300, 25);
  FakeStrip strip;
  AccessibleFactory::Mark(box, AccessibleFactory::Kind::TabStrip, &strip);
  t.top.show();
  QAccessibleInterface* a = Of(box);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->role(), QAccessible::PageTabList);
  ASSERT_EQ(a->childCount(), 3);
  strip.current = 1;
  for (int i = 0; i < 3; ++i) {
    QAccessibleInterface* tab = a->child(i);
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->role(), QAccessible::PageTab);
    EXPECT_EQ(tab->text(QAccessible::Name), strip.names[i]);
    EXPECT_EQ(tab->state().selected, i == 1);
    EXPECT_EQ(a->indexOfChild(tab), i);
    EXPECT_EQ(tab->parent(), a);
    EXPECT_EQ(tab, a->child(i)) << "one interface per tab";
    EXPECT_EQ(tab->rect(), QRect(box->mapToGlobal(QPoint(i * 100, 0)), QSize(100, 25)));
  }
  EXPECT_EQ(a->childAt(box->mapToGlobal(QPoint(250, 5)).x(), box->mapToGlobal(QPoint(250, 5)).y()),
            a->child(2));
  EXPECT_FALSE(a->focusChild());
  t.top.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&t.top));
  box->setFocus();
  EXPECT_EQ(a->focusChild(), a->child(1));
  EXPECT_TRUE(a->child(1)->state().focused);
  a->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  QTest::qWait(1);
  EXPECT_EQ(strip.current, 2);
  strip.names.removeLast();  // a tab that went is no longer valid
  EXPECT_EQ(a->childCount(), 2);
  EXPECT_FALSE(a->child(2));
}

TEST(Accessibility, ListRowsNameTheirSongAndMarkThePlayingOne) {
  Top t;
  auto* list = new clsListViewControl(&t.top, 38);
  list->setGeometry(0, 0, 300, 200);
  list->ColumnAdd(0, 300, QStringLiteral("標題"));
  list->SetCount(20, false);
  const QStringList titles{"甲", "乙", "丙"};
  int played = -1;
  list->SetRowAccess(
      {[&](int row) { return titles.value(row % 3) + QStringLiteral(", 3:0%1").arg(row % 10); },
       [](int row) { return row == 4; }, [&](int row) { played = row; },
       [] { return QStringLiteral("播放清單"); }, QStringLiteral("正在播放")});
  t.top.show();
  QAccessibleInterface* a = Of(list);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->role(), QAccessible::List);
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("播放清單"));
  ASSERT_EQ(a->childCount(), 20);
  QAccessibleInterface* playing = a->child(4);
  ASSERT_TRUE(playing);
  EXPECT_EQ(playing->role(), QAccessible::ListItem);
  EXPECT_EQ(playing->text(QAccessible::Name), QStringLiteral("乙, 3:04"));
  EXPECT_TRUE(playing->state().active);
  EXPECT_EQ(playing->text(QAccessible::Description), QStringLiteral("正在播放"));
  EXPECT_FALSE(a->child(5)->state().active);
  EXPECT_TRUE(a->child(5)->text(QAccessible::Description).isEmpty());
  EXPECT_FALSE(a->child(0)->state().offscreen);
  EXPECT_TRUE(a->child(19)->state().offscreen) << "below the list's bottom";

  list->SelectOnlyItem(2);
  EXPECT_TRUE(a->child(2)->state().selected);
  EXPECT_FALSE(a->child(4)->state().selected);
  const QPoint inRow2 = list->viewport()->mapToGlobal(list->GetItemRect(2).center());
  EXPECT_EQ(a->childAt(inRow2.x(), inRow2.y()), a->child(2));

  playing->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  QTest::qWait(1);
  EXPECT_EQ(played, 4);

  list->SetCount(3, false);  // rows that went are gone for the reader too
  EXPECT_EQ(a->childCount(), 3);
  EXPECT_FALSE(playing->isValid());
  EXPECT_TRUE(playing->text(QAccessible::Name).isEmpty());
}

TEST(Accessibility, TheCaptionIsALabelOfTheCaptions) {
  Top t;
  auto* box = new PictureBox(&t.top);
  ModTextMove caption;
  caption.Init(box, nullptr);
  caption.AddCaption(QStringLiteral("正在播放: 甲"));
  caption.AddCaption(QStringLiteral("下一首: 乙"));
  QAccessibleInterface* a = Of(box);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->role(), QAccessible::StaticText);
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("正在播放: 甲 / 下一首: 乙"));
  caption.ClearCaptions();
  EXPECT_TRUE(a->text(QAccessible::Name).isEmpty());
}

// Lines that follow each other quickly are told once a second at most: the first at once, then
// the one current when the second is up; a line that came and went in between is never told.
TEST(Accessibility, TheLyricLineIsToldAtMostOnceASecond) {
  Top t;
  auto* panel = new QWidget(&t.top);
  panel->setAccessibleDescription(QStringLiteral("歌詞"));
  LyricAnnouncer announcer(panel);
  QStringList told;
  QObject::connect(&announcer, &LyricAnnouncer::Announcing, [&](const QString& l) { told << l; });
  QAccessibleInterface* a = Of(panel);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->role(), QAccessible::StaticText);
  EXPECT_EQ(a->text(QAccessible::Description), QStringLiteral("歌詞"));

  QElapsedTimer clock;
  clock.start();
  announcer.SetLine(QStringLiteral("第一行"));
  announcer.SetLine(QStringLiteral("第二行"));
  announcer.SetLine(QStringLiteral("第三行"));
  EXPECT_EQ(told, QStringList{"第一行"});
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("第一行"));
  QTRY_COMPARE_WITH_TIMEOUT(told.size(), 2, 3000);
  EXPECT_GE(clock.elapsed(), LyricAnnouncer::kMinimumGapMs - 20);
  EXPECT_EQ(told.last(), QStringLiteral("第三行"));
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("第三行"));

  // The same line again, an empty line (the lyrics ended) and a line taken back before its turn
  // tell nothing.
  announcer.SetLine(QStringLiteral("第三行"));
  announcer.SetLine(QStringLiteral("第四行"));
  announcer.SetLine(QString());
  QTest::qWait(LyricAnnouncer::kMinimumGapMs + 200);
  EXPECT_EQ(told.size(), 2);
  announcer.SetLine(QStringLiteral("第五行"));  // a second has passed: told at once
  EXPECT_EQ(told.last(), QStringLiteral("第五行"));
  EXPECT_EQ(announcer.Announcements(), 3);
}
