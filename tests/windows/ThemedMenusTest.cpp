// The dark window's menus and its empty list: every pop-up menu in the theme's colours and font,
// and a hint in an empty list that names the real ways to fill it.

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <functional>

#include "SystemInput.h"
#include "audio/AudioTestSupport.h"
#include "audio/ModBass.h"
#include "controls/ModMenu.h"
#include "controls/ModTheme.h"
#include "controls/PictureBox.h"
#include "controls/clsListViewControl.h"
#include "controls/clsNotifyIcon.h"
#include "support/MenuEntry.h"
#include "windows/ProgramFolderTest.h"
#include "windows/clsPlayList.h"
#include "windows/frmMain.h"
#include "windows/frmPlayList.h"

namespace {

// The theme's colours as RGB: the rows' background and text, the dim text, the hover colours of
// the row tools and the buttons.
constexpr QRgb kBack = 0x22272A, kText = 0xBBBBBB, kDim = 0x666666, kHoverText = 0xFF3000,
               kHoverBack = 0x333333;

int Distance(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// Pixels of `img` inside `r` within a small distance of `rgb`.
int Near(const QImage& img, const QRect& r, QRgb rgb) {
  int n = 0;
  for (int x = r.left(); x <= r.right(); ++x)
    for (int y = r.top(); y <= r.bottom(); ++y) n += Distance(img.pixel(x, y) & 0xFFFFFF, rgb) <= 24;
  return n;
}

// The colour of the text in `r` on the background `back`: the pixel that differs most from it
// (text is smoothed at its edges; its cores carry the colour).
QRgb TextColour(const QImage& img, const QRect& r, QRgb back) {
  QRgb best = back;
  for (int x = r.left(); x <= r.right(); ++x)
    for (int y = r.top(); y <= r.bottom(); ++y)
      if (Distance(img.pixel(x, y) & 0xFFFFFF, back) > Distance(best, back))
        best = img.pixel(x, y) & 0xFFFFFF;
  return best;
}

// How a menu and each of its submenus look with their first entry under the pointer.
struct Look {
  QString menu;
  QRgb background = 0, hoverBack = 0, hoverText = 0, text = 0;
  bool hasOther = false;
  QFont font;
};

void LookAt(QMenu* m, const QString& name, std::vector<Look>& out) {
  m->ensurePolished();
  m->adjustSize();
  std::vector<QAction*> entries;
  for (QAction* a : m->actions())
    if (!a->isSeparator() && a->isEnabled()) entries.push_back(a);
  if (entries.empty()) return;
  QAction* first = entries[0];
  QAction* other = entries.size() > 1 ? entries[1] : nullptr;
  m->setActiveAction(first);
  const QImage img = m->grab().toImage();
  const QRect hot = m->actionGeometry(first);
  Look l;
  l.menu = name;
  l.background = img.pixel(img.width() - 4, img.height() - 4) & 0xFFFFFF;
  l.hoverBack = img.pixel(hot.left() + 2, hot.top() + 1) & 0xFFFFFF;
  l.hoverText = TextColour(img, hot, l.hoverBack);
  l.hasOther = other != nullptr;
  if (other) l.text = TextColour(img, m->actionGeometry(other), l.background);
  l.font = m->font();
  out.push_back(l);
  for (QAction* a : m->actions())
    if (a->menu()) LookAt(a->menu(), name + " > " + a->text(), out);
}

class Themed : public ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    w = std::make_unique<frmMain>(settings);
    ASSERT_TRUE(w->ok());
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    page = w->PlayList()->GetOne(0);
  }
  void TearDown() override {
    w->ShowIdle();
    w->ExitRequested = true;
    w->close();
    w.reset();
    ProgramFolderTest::TearDown();
  }
  std::unique_ptr<frmMain> w;
  frmPlayList* page = nullptr;
};

}  // namespace

TEST_F(Themed, EveryMenuIsDrawnInTheThemesColoursAndFont) {
  // A song with lyrics plays, paused, so that the lyrics' menu and the row tools are there.
  const QString song = dir.filePath("sung.wav");
  ASSERT_TRUE(audiotest::WriteSine(song, 44100, 2, 440, 0.1, 3 * 44100));
  QFile lrc(dir.filePath("sung.lrc"));
  ASSERT_TRUE(lrc.open(QIODevice::WriteOnly));
  lrc.write("[00:00.00]one\n[00:00.50]two\n[00:01.00]three\n");
  lrc.close();
  page->Core().AddFile(song);
  page->Core().AddFile(song);
  page->PlayRow(0);
  ModBass::SetPositionBytes(w->audio().Library(), w->audio().CurrentStream, 176400 * 3 / 5);
  sysinput::Click(w->Button(1));
  w->tmrLyrics_Timer();
  ASSERT_TRUE(w->LyricOverlay()->isVisible());

  std::vector<Look> looks;
  QString opening;
  w->Menu().SetShowHook([&](QMenu* m) {
    LookAt(m, opening, looks);
    return 0;
  });
  clsListViewControl* list = page->ListWindow();
  QWindow* win = w->windowHandle();
  auto inWindow = [&](QWidget* widget, QPoint p) { return widget->mapTo(w.get(), p); };
  const std::vector<std::pair<QString, std::function<void()>>> menus = {
      {"main", [&] { sysinput::Click(w->Button(7)); }},
      {"equaliser", [&] { sysinput::Click(w->Button(6)); }},
      {"tray", [&] { emit w->TrayIcon()->RButtonDown(); }},
      {"row",
       [&] {
         QTest::mouseClick(win, Qt::RightButton, {},
                           inWindow(list->viewport(), list->GetItemRect(1).center()));
       }},
      {"tab",
       [&] {
         QTest::mouseClick(win, Qt::RightButton, {}, inWindow(w->Tabs(), {20, 10}));
       }},
      {"lyrics",
       [&] {
         QTest::mouseClick(win, Qt::RightButton, {},
                           inWindow(w->LyricOverlay(), w->LyricOverlay()->rect().center()));
       }},
      {"web search",
       [&] {
         QTest::mouseMove(win, inWindow(list->viewport(), list->GetItemRect(1).center()));
         ASSERT_FALSE(page->Tool(2)->isHidden());
         QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 8),
                           page->Tool(2)->mapToGlobal(QPointF(10, 8)), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
         QApplication::sendEvent(page->Tool(2), &press);
       }},
  };
  for (const auto& [name, open] : menus) {
    opening = name;
    const size_t before = looks.size();
    open();
    EXPECT_GT(looks.size(), before) << name.toStdString() << " did not open";
  }
  const QFont font = ModTheme::MakeFont(QStringLiteral("Tahoma"), 13);
  QStringList names;
  for (const Look& l : looks) {
    SCOPED_TRACE(l.menu.toStdString());
    names << l.menu;
    EXPECT_EQ(l.background, kBack);
    EXPECT_EQ(l.hoverBack, kHoverBack);
    EXPECT_LE(Distance(l.hoverText, kHoverText), 40) << std::hex << l.hoverText;
    if (l.hasOther) {
      EXPECT_LE(Distance(l.text, kText), 40) << std::hex << l.text;
    }
    EXPECT_EQ(l.font.family(), font.family());
    EXPECT_EQ(l.font.pixelSize(), font.pixelSize());
  }
  // The submenus too: the options of the main menu and the tray's volume.
  EXPECT_TRUE(names.contains(QStringLiteral("main > 選項"))) << names.join(", ").toStdString();
  EXPECT_TRUE(names.contains(QStringLiteral("tray > 設定音量"))) << names.join(", ").toStdString();
}

// An empty list says how to fill it, in the dim text colour; the entries it names are the main
// menu's own. Rows take its place, and it comes back when the list is emptied.
TEST_F(Themed, AnEmptyListShowsAHintThatNamesTheMenusEntries) {
  clsListViewControl* list = page->ListWindow();
  QWidget* rows = list->viewport();
  const QRect middle(0, rows->height() / 2 - 20, rows->width(), 40);
  auto dimPixels = [&] { return Near(rows->grab().toImage(), middle, kDim); };
  EXPECT_GT(dimPixels(), 20);

  const QString hint = list->EmptyText();
  const int arrow = hint.indexOf(QStringLiteral("→"));
  ASSERT_GT(arrow, 0) << hint.toStdString();
  const QStringList entries = hint.mid(arrow + 1).split(u'/', Qt::SkipEmptyParts);
  ASSERT_FALSE(entries.isEmpty());
  QStringList missing;
  w->Menu().SetShowHook([&](QMenu* m) {
    for (const QString& e : entries)
      if (IdOf(m, e.trimmed()) == 0) missing << e.trimmed();
    return 0;
  });
  sysinput::Click(w->Button(7));
  EXPECT_TRUE(missing.isEmpty()) << missing.join(", ").toStdString();

  page->Core().AddFile(QStringLiteral(SV_TEST_DATA "/audio/stereo44.wav"));
  page->PopuLationFinish();
  EXPECT_EQ(dimPixels(), 0);
  w->Menu().SetShowHook([](QMenu* m) { return IdOf(m, QStringLiteral("全部清除")); });
  sysinput::Click(w->Button(7));
  ASSERT_EQ(list->ListCount(), 0);
  EXPECT_GT(dimPixels(), 20);
}
