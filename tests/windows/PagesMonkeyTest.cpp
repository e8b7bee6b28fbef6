// Random use of the playlist pages: clicks, keys, drags within the list and onto tabs, dropped
// files, header sorts, searches and the row tools, on 1000 songs spread over several tabs. Nothing
// may crash, the list windows must stay in step with their models, and no song may vanish: every
// record of the start is afterwards in a page, in the hidden page, or was removed on purpose
// (Shift+Delete). SV_MONKEY_SECONDS sets the running time (5 s by default), SV_MONKEY_SEED the
// seed; the seed and the last actions are printed when something goes wrong.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <cstdio>
#include <deque>
#include <random>
#include <set>
#include <string>

#include "FakeMainWindow.h"
#include "app/Settings.h"
#include "controls/ModMenu.h"
#include "controls/PictureBox.h"
#include "controls/clsListViewControl.h"
#include "desktop/ModDesktop.h"
#include "windows/IMainWindow.h"
#include "windows/ModDialogs.h"
#include "windows/clsPlayList.h"
#include "windows/frmPlayList.h"

#if defined(__SANITIZE_ADDRESS__)
#define SV_MONKEY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SV_MONKEY_ASAN 1
#endif
#endif
#ifdef SV_MONKEY_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

using QuietMain = FakeMainWindow;

// What a crash report shows besides the sanitizer's stack.
unsigned g_seed = 0;
std::deque<std::string> g_recent;

std::string Recent() {
  std::string s;
  for (const std::string& a : g_recent) s += "  " + a + "\n";
  return s;
}

#ifdef SV_MONKEY_ASAN
void OnSanitizerDeath() {
  std::fprintf(stderr, "monkey seed %u, last actions:\n%s", g_seed, Recent().c_str());
}
#endif

// Every hook the pages can reach, restored however the test ends.
struct HookGuard {
  ~HookGuard() { ModDesktop::SetHook({}); }
};

int EnvInt(const char* name, int fallback) {
  bool ok = false;
  const int v = qEnvironmentVariableIntValue(name, &ok);
  return ok ? v : fallback;
}

class Monkey {
 public:
  explicit Monkey(unsigned seed) : m_rng(seed) {}
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
  bool Chance(int percent) { return Pick(0, 99) < percent; }
  template <typename T>
  const T& OneOf(const std::vector<T>& v) {
    return v[static_cast<size_t>(Pick(0, static_cast<int>(v.size()) - 1))];
  }
  Qt::KeyboardModifiers Mods() {
    switch (Pick(0, 5)) {
      case 0:
        return Qt::ControlModifier;
      case 1:
        return Qt::ShiftModifier;
      default:
        return Qt::NoModifier;
    }
  }

 private:
  std::mt19937 m_rng;
};

void Note(const std::string& action) {
  g_recent.push_back(action);
  if (g_recent.size() > 25) g_recent.pop_front();
}

void Mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held,
           Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), b, held, mods);
  QApplication::sendEvent(w, &e);
}

// The pages' state that must hold after any action; empty when it does.
std::string Check(clsPlayList& strip, const std::vector<ItemPtr>& start,
                  const std::set<const clsItem*>& removed) {
  std::set<const clsItem*> present;
  std::vector<frmPlayList*> pages = strip.Tabs();
  pages.push_back(strip.GetOne(-1));
  for (size_t n = 0; n < pages.size(); ++n) {
    frmPlayList* p = pages[n];
    const std::string name = n + 1 == pages.size() ? "hidden page" : "page " + std::to_string(n);
    if (!p) return name + " is gone";
    if (p->Id() != (n + 1 == pages.size() ? -1 : static_cast<int>(n)))
      return name + " has Id " + std::to_string(p->Id());
    clsListViewControl* l = p->ListWindow();
    if (l->ListCount() != p->List().ListCount())
      return name + ": the list shows " + std::to_string(l->ListCount()) + " rows for " +
             std::to_string(p->List().ListCount()) + " entries";
    if (l->SelCount() != static_cast<int>(l->GetSelectedItems().size()) || l->SelCount() > l->ListCount())
      return name + ": selection count " + std::to_string(l->SelCount()) + " out of step";
    for (int i = 0; i < p->List().ListCount(); ++i)
      if (!p->List().ArrItem(i)) return name + ": empty row " + std::to_string(i);
    for (int i = 0; i < p->List().P_Full_Count(); ++i) {
      const ItemPtr e = p->List().P_Full_Item(i);
      if (!e) return name + ": empty entry " + std::to_string(i);
      present.insert(e.get());
    }
  }
  for (size_t i = 0; i < start.size(); ++i)
    if (!present.count(start[i].get()) && !removed.count(start[i].get()))
      return "song " + start[i]->Title.toStdString() + " is in no page";
  return {};
}

}  // namespace

TEST(PagesMonkey, RandomUseLosesNoSong) {
  const int seconds = EnvInt("SV_MONKEY_SECONDS", 5);
  g_seed = static_cast<unsigned>(EnvInt("SV_MONKEY_SEED", 20240611));
  g_recent.clear();
  std::fprintf(stderr, "monkey seed %u for %d s\n", g_seed, seconds);
#ifdef SV_MONKEY_ASAN
  __sanitizer_set_death_callback(OnSanitizerDeath);
#endif
  Monkey m(g_seed);

  QTemporaryDir settingsDir;
  ASSERT_TRUE(settingsDir.isValid());

  HookGuard guard;
  QuietMain main;
  main.settings().Load(settingsDir.filePath("Setting.ini"));
  Settings& settings = main.settings();
  settings.LoopIndex = 3;
  int desktopCalls = 0, menus = 0;
  main.Menu().SetShowHook([&](QMenu* menu) {
    ++menus;
    const int pos = m.Pick(-1, static_cast<int>(menu->actions().size()) - 1);
    return pos < 0 ? 0 : ModMenu::ItemId(menu, pos);
  });
  ModDesktop::SetHook([&](const QString&) { ++desktopCalls; });

  const QString audio = QStringLiteral(SV_TEST_DATA "/audio");
  const std::vector<QString> fixtures = {audio + "/cbr.mp3",      audio + "/vbr.mp3",
                                         audio + "/mono48.ogg",   audio + "/stereo44.wav",
                                         audio + "/stereo44.mp2", audio + "/mono48.wav"};
  main.dialogs().FilesHook = [&](const QString&, const QString&) {
    QStringList out;
    for (int k = m.Pick(0, 3); k > 0; --k) out << m.OneOf(fixtures);
    return out;
  };
  main.dialogs().FolderHook = [&](const QString&) { return m.Chance(70) ? audio : QString(); };

  QWidget area;
  area.resize(520, 480);
  PictureBox tabs(&area);
  tabs.setGeometry(0, 0, 520, 24);
  QWidget pageArea(&area);
  pageArea.setGeometry(0, 30, 520, 450);
  clsPlayList strip;
  strip.SetMainWindow(&main);
  strip.Init(&pageArea, &tabs);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(strip.Add());
  strip.Activate(0);
  area.show();

  const QStringList artists = {"Alpha", "Beta", "Gamma", QString::fromUtf8("張三"), ""};
  const QStringList albums = {"One", "Two", "", QString::fromUtf8("專輯")};
  std::vector<ItemPtr> start;
  for (int i = 0; i < 1000; ++i) {
    auto e = std::make_shared<clsItem>();
    e->Title = QStringLiteral("Song %1").arg(i, 4, 10, QLatin1Char('0'));
    e->Artist = artists[i % artists.size()];
    e->Album = albums[(i / 7) % albums.size()];
    e->FullTitle = e->Artist + " - " + e->Title;
    e->Time = static_cast<float>((i * 37) % 400);
    e->File = i % 5 == 0 ? fixtures[static_cast<size_t>(i / 5) % fixtures.size()]
                         : QStringLiteral("/nonexistent/%1.mp3").arg(i);
    e->Tag = true;  // details already read: drawing opens no file
    start.push_back(e);
    const int target = i < 600 ? 0 : 1 + i % 3;
    ASSERT_TRUE(strip.GetOne(target)->List().ArrAdd(e));
  }

  // The hidden page and the last tab start nearly full, so that moves and copies meet a page that
  // refuses entries.
  auto fillUp = [](frmPlayList* p, int n) {
    p->PopuLationStart();
    for (int i = 0; i < n; ++i) {
      auto e = std::make_shared<clsItem>();
      e->Title = QStringLiteral("Filler %1").arg(i);
      e->File = QStringLiteral("/nonexistent/filler/%1.mp3").arg(i);
      e->Tag = true;
      p->List().ArrAdd(e);
    }
    p->PopuLationFinish();
  };
  fillUp(strip.GetOne(-1), 9950);
  fillUp(strip.GetOne(4), 9900);

  std::set<const clsItem*> removed;
  const std::vector<QString> searches = {"",   "",   "song 01", "alpha", "1", QString::fromUtf8("張"),
                                         "zz", "two"};
  const std::vector<Qt::Key> keys = {Qt::Key_Up,   Qt::Key_Down,    Qt::Key_Delete, Qt::Key_A,
                                     Qt::Key_N,    Qt::Key_Control, Qt::Key_PageUp, Qt::Key_PageDown,
                                     Qt::Key_Home, Qt::Key_End,     Qt::Key_Space,  Qt::Key_Return};

  QElapsedTimer clock;
  clock.start();
  long long actions = 0;
  std::string failure;
  while (clock.elapsed() < seconds * 1000LL && failure.empty()) {
    frmPlayList* page = strip.Active();
    ASSERT_NE(page, nullptr) << "no active page, seed " << g_seed << "\n" << Recent();
    clsListViewControl* l = page->ListWindow();
    QWidget* vp = l->viewport();
    const int rows = l->ListCount();
    auto randomPoint = [&] { return QPoint(m.Pick(0, vp->width() + 10), m.Pick(-20, vp->height() + 20)); };
    auto rowPoint = [&] {
      const int r = rows > 0 ? m.Pick(l->TopItem(), std::min(rows - 1, l->BottomItem())) : 0;
      return QPoint(m.Pick(2, 300), (r - l->TopItem()) * l->RowHeight() + m.Pick(1, 36));
    };
    auto beginDrag = [&](Qt::MouseButton b) {
      const QPoint from = rowPoint();
      Mouse(vp, QEvent::MouseButtonPress, from, b, b, m.Mods());
      Mouse(vp, QEvent::MouseMove, from + QPoint(0, 12), Qt::NoButton, b);
      return from;
    };
    const int action = m.Pick(0, 17);
    switch (action) {
      case 0: {  // click
        const QPoint p = m.Chance(80) ? rowPoint() : randomPoint();
        const Qt::KeyboardModifiers mods = m.Mods();
        Note("click " + std::to_string(p.x()) + "," + std::to_string(p.y()) + " mods " +
             std::to_string(int(mods)));
        QTest::mouseClick(vp, Qt::LeftButton, mods, p);
        break;
      }
      case 1: {  // the right-click menu
        const QPoint p = randomPoint();
        Note("right click " + std::to_string(p.y()));
        QTest::mouseClick(vp, Qt::RightButton, {}, p);
        break;
      }
      case 2: {  // double click: plays the row
        const QPoint p = m.Chance(85) ? rowPoint() : randomPoint();
        Note("double click " + std::to_string(p.y()));
        QTest::mouseDClick(vp, Qt::LeftButton, {}, p);
        break;
      }
      case 3:
      case 4: {  // keys
        const Qt::Key key = m.OneOf(keys);
        const Qt::KeyboardModifiers mods = key == Qt::Key_Delete || m.Chance(20) ? m.Mods() : Qt::NoModifier;
        Note("key " + std::to_string(int(key)) + " mods " + std::to_string(int(mods)));
        if (key == Qt::Key_Delete && mods == Qt::ShiftModifier && !l->KeysBlocked())
          for (int r : l->GetSelectedItems()) removed.insert(page->List().ArrItem(r).get());
        QTest::keyClick(l, key, mods);
        break;
      }
      case 5:
      case 6: {  // drag rows within the list, past its edges at times
        const Qt::MouseButton b = m.Chance(85) ? Qt::LeftButton : Qt::RightButton;
        beginDrag(b);
        QPoint p;
        for (int k = m.Pick(1, 4); k > 0; --k) {
          p = QPoint(m.Pick(0, vp->width()), m.Pick(-20, vp->height() + 20));
          Mouse(vp, QEvent::MouseMove, p, Qt::NoButton, b);
        }
        const Qt::KeyboardModifiers mods = m.Chance(30) ? Qt::ControlModifier : Qt::NoModifier;
        Note("drag in list to " + std::to_string(p.y()) + " button " + std::to_string(int(b)));
        Mouse(vp, QEvent::MouseButtonRelease, p, b, Qt::NoButton, mods);
        break;
      }
      case 7:
      case 8: {  // drag rows onto a tab, Ctrl at the release copies
        beginDrag(Qt::LeftButton);
        const QPoint over = vp->mapFrom(&area, QPoint(m.Pick(0, tabs.width() - 1), m.Pick(0, 23)));
        Mouse(vp, QEvent::MouseMove, over, Qt::NoButton, Qt::LeftButton);
        QPoint at = over;
        if (m.Chance(15)) {  // and back into the list before letting go
          at = rowPoint();
          Mouse(vp, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        }
        const Qt::KeyboardModifiers mods = m.Chance(40) ? Qt::ControlModifier : Qt::NoModifier;
        Note("drag to tab " + std::to_string(page->DropTargetTab()) + " ctrl " + std::to_string(mods != 0));
        Mouse(vp, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, mods);
        break;
      }
      case 9: {  // a drag interrupted: a key, a lost focus, or another tab chosen meanwhile
        beginDrag(Qt::LeftButton);
        const int how = m.Pick(0, 2);
        Note("interrupted drag " + std::to_string(how));
        if (how == 0) {
          QTest::keyClick(l, m.Chance(50) ? Qt::Key_Delete : Qt::Key_A);
        } else if (how == 1) {
          QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
          QApplication::sendEvent(l, &out);
        } else {
          QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(m.Pick(0, tabs.width() - 1), 10));
        }
        Mouse(vp, QEvent::MouseButtonRelease, randomPoint(), Qt::LeftButton, Qt::NoButton);
        break;
      }
      case 10: {  // sort from the header
        const int x = m.Pick(0, page->SortHeader()->width());
        Note("header " + std::to_string(x));
        QTest::mouseClick(page->SortHeader(), m.Chance(90) ? Qt::LeftButton : Qt::RightButton, {},
                          QPoint(x, 8));
        break;
      }
      case 11: {  // search
        const QString s = m.OneOf(searches);
        Note("search '" + s.toStdString() + "'");
        page->Filter(s, m.Chance(50));
        break;
      }
      case 12: {  // the tab strip: choose, drag sideways, double click
        const QPoint a(m.Pick(0, tabs.width() - 1), 10), b(m.Pick(0, tabs.width() - 1), 10);
        const int how = m.Pick(0, 2);
        Note("tabs " + std::to_string(how) + " " + std::to_string(a.x()) + "->" + std::to_string(b.x()));
        if (how == 2) {
          QTest::mouseDClick(&tabs, Qt::LeftButton, {}, a);
        } else {
          Mouse(&tabs, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
          if (how == 1) Mouse(&tabs, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
          Mouse(&tabs, QEvent::MouseButtonRelease, how == 1 ? b : a, Qt::LeftButton, Qt::NoButton);
        }
        break;
      }
      case 13: {  // the row tools: hover a row, press one
        const QPoint p = rowPoint();
        Mouse(vp, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        const int t = m.Pick(0, 3);
        PictureBox* tool = page->Tool(t);
        Note("tool " + std::to_string(t) + " at row y " + std::to_string(p.y()));
        if (tool && tool->isVisible()) {
          const QPoint at(m.Pick(0, tool->width() - 1), 8);
          Mouse(tool, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
          QTest::mouseClick(tool, Qt::LeftButton, {}, at);
        }
        break;
      }
      case 14: {  // files dropped from outside
        QList<QUrl> urls;
        for (int k = m.Pick(1, 3); k > 0; --k) {
          const int kind = m.Pick(0, 5);
          urls << QUrl::fromLocalFile(kind == 0   ? audio
                                      : kind == 1 ? QStringLiteral("/nonexistent/dropped.mp3")
                                                  : m.OneOf(fixtures));
        }
        Note("drop " + std::to_string(urls.size()) + " paths");
        QMimeData mime;
        mime.setUrls(urls);
        const QPoint p = randomPoint();
        QDragEnterEvent enter(p, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QDropEvent drop(QPointF(p), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &enter);
        QApplication::sendEvent(vp, &drop);
        break;
      }
      case 15: {  // scrolling, play mode, next and previous
        const int how = m.Pick(0, 2);
        Note("sequence " + std::to_string(how));
        if (how == 0) {  // pressing the bar's parts, dragging its thumb at times
          QScrollBar* bar = l->verticalScrollBar();
          const QPoint a(m.Pick(0, bar->width() - 1), m.Pick(0, bar->height() - 1));
          const QPoint b(a.x(), m.Pick(-10, bar->height() + 10));
          Mouse(bar, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
          Mouse(bar, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
          Mouse(bar, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
        }
        if (how == 1) settings.LoopIndex = m.Pick(0, 4);
        if (how == 2) {
          page->nLoopSong(m.Chance(30));
          const int n = page->List().ListCount(), playing = page->List().IndexOfPlaying(),
                    next = page->List().indexOfFollowing();
          if (n > 0 && (playing < 0 || next < 0 || (n > 1 && next == playing)))
            failure = "next/previous in mode " + std::to_string(settings.LoopIndex) + ": row " +
                      std::to_string(playing) + " of " + std::to_string(n) + " plays, row " +
                      std::to_string(next) + " follows";
        }
        break;
      }
      case 16: {  // the add commands through their pickers
        const bool files = m.Chance(60);
        Note(files ? "add files" : "add folder");
        if (files)
          page->AddMediaFiles();
        else
          page->AddMediaFolder();
        break;
      }
      case 17: {  // a new tab (the 16th is refused with a message)
        Note("new tab");
        if (m.Chance(30)) strip.Create(m.Pick(-1, strip.hBound()));
        break;
      }
    }
    QCoreApplication::processEvents();  // the repaints: every visible row is drawn
    ++actions;
    if (actions % 40 == 0) failure = Check(strip, start, removed);
  }
  if (failure.empty()) failure = Check(strip, start, removed);
  EXPECT_EQ(failure, "") << "seed " << g_seed << " after " << actions << " actions; last actions:\n"
                         << Recent();
  std::printf(
      "monkey: seed %u, %lld actions in %.1f s, %zu songs removed on purpose, %d menus, %d desktop calls\n",
      g_seed, actions, clock.elapsed() / 1000.0, removed.size(), menus, desktopCalls);
  std::string sizes;
  for (frmPlayList* p : strip.Tabs()) sizes += std::to_string(p->List().P_Full_Count()) + " ";
  std::printf("monkey: pages %s, hidden page %d\n", sizes.c_str(), strip.GetOne(-1)->List().P_Full_Count());
  ::testing::Test::RecordProperty("actions", static_cast<int>(actions));

#ifdef SV_MONKEY_ASAN
  __sanitizer_set_death_callback(nullptr);
#endif
}
