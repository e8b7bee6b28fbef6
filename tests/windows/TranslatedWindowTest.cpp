// The window in each of its languages: every button's caption fits the button and every menu fits
// a small screen, drawn at one and at two device pixels a pixel, and the translations really are
// the ones shown (a text left in the source language would pass the fit unnoticed).

#include <gtest/gtest.h>

#include <QAction>
#include <QFontMetricsF>
#include <QMenu>
#include <QTest>
#include <functional>

#include "SystemInput.h"
#include "app/UiLanguage.h"
#include "controls/ModMenu.h"
#include "controls/PictureBox.h"
#include "controls/clsNotifyIcon.h"
#include "playback/PlayMode.h"
#include "windows/MainButton.h"
#include "windows/ProgramFolderTest.h"
#include "windows/clsPlayList.h"
#include "windows/frmMain.h"
#include "windows/frmPlayList.h"

namespace {

// The narrowest screen a menu must fit on, in device pixels.
constexpr int kSmallScreenWidth = 1280;
constexpr int kScales[] = {1, 2};

struct Language {
  const char* code;
  const char* menuCaption;  // what the menu button shows: proof that the language is in force
};

void PrintTo(const Language& l, std::ostream* out) { *out << l.code; }

// How wide `text` is in `font` drawn `scale` times larger, in device pixels.
double WidthAt(QFont font, const QString& text, int scale) {
  if (font.pixelSize() > 0)
    font.setPixelSize(font.pixelSize() * scale);
  else
    font.setPointSizeF(font.pointSizeF() * scale);
  return QFontMetricsF(font).horizontalAdvance(text);
}

class TranslatedWindow : public ProgramFolderTest, public ::testing::WithParamInterface<Language> {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    ASSERT_TRUE(language.Install(QString::fromLatin1(GetParam().code),
                                 QStringLiteral(SV_BIN_DIR "/../share/sonvale/translations")));
    w = std::make_unique<frmMain>(settings);
    w->TrayIcon()->AvailableHook = [] { return true; };
    ASSERT_TRUE(w->ok());
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  }
  void TearDown() override {
    w->ExitRequested = true;
    w->close();
    w.reset();
    ProgramFolderTest::TearDown();
    language.Install(QString::fromLatin1(UiLanguage::kTraditional), QString());
  }
  UiLanguage language;
  std::unique_ptr<frmMain> w;
};

}  // namespace

TEST_P(TranslatedWindow, EveryButtonCaptionFitsItsButton) {
  EXPECT_EQ(w->Button(MainButton::Menu)->accessibleName(), QString::fromUtf8(GetParam().menuCaption));
  auto check = [&](int i) {
    PictureBox* b = w->Button(i);
    w->DrawButton(i, frmMain::Look::Normal);
    const QString caption = b->accessibleName();
    // Inside the one-pixel frame on each side.
    const int room = b->width() - 2;
    for (int scale : kScales)
      EXPECT_LE(WidthAt(b->BoxFont(), caption, scale), scale * room)
          << "button " << i << " '" << caption.toStdString() << "' at " << scale << "x";
  };
  for (int i = 0; i < 12; ++i) check(i);
  // The play-mode button shows each mode in turn.
  for (int mode : {PlayMode::NoLoop, PlayMode::SingleSong, PlayMode::LoopAll, PlayMode::Shuffle}) {
    settings.Set(&Settings::LoopIndex, mode);
    check(MainButton::PlayMode);
  }
}

TEST_P(TranslatedWindow, EveryMenuFitsASmallScreenAndNamesEachEntryInFull) {
  std::vector<QMenu*> shown;
  std::function<void(QMenu*)> collect = [&](QMenu* m) {
    m->ensurePolished();
    m->adjustSize();
    shown.push_back(m);
    for (QAction* a : m->actions())
      if (a->menu()) collect(a->menu());
  };
  QStringList widths;
  w->Menu().SetShowHook([&](QMenu* m) {
    collect(m);
    for (QMenu* menu : shown) {
      for (int scale : kScales)
        EXPECT_LE(menu->sizeHint().width() * scale, kSmallScreenWidth)
            << menu->title().toStdString() << " at " << scale << "x";
      for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        const QString text = QString(a->text()).remove(u'&');
        // An entry wider than its row would be cut; the row leaves room for a check mark.
        for (int scale : kScales)
          EXPECT_LE(WidthAt(menu->font(), text, scale), scale * menu->actionGeometry(a).width())
              << text.toStdString() << " at " << scale << "x";
      }
    }
    widths << QString::number(shown.size());
    shown.clear();
    return 0;
  });
  sysinput::Click(w->Button(MainButton::Menu));
  sysinput::Click(w->Button(MainButton::Equaliser));
  emit w->TrayIcon()->RButtonDown();
  w->PlayList()->ClickID = 0;
  w->ShowTabMenu();
  // Each of the four menus was seen, the main one with its submenus.
  ASSERT_EQ(widths.size(), 4) << widths.join(",").toStdString();
  EXPECT_GE(widths[0].toInt(), 4);
}

INSTANTIATE_TEST_SUITE_P(Languages, TranslatedWindow,
                         ::testing::Values(Language{"zh_TW", "選 單"}, Language{"en", "Menu"},
                                           Language{"zh_CN", "菜 单"}),
                         [](const auto& info) { return std::string(info.param.code); });
