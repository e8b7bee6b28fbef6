// The playback options of the main menu: ReplayGain and output device as radio entries, resume
// at start, which reopens the song of the last exit, paused where it was, and the language.

#include <QFileInfo>

#include "PlayerSupport.h"
#include "app/UiLanguage.h"
#include "audio/AudioTestSupport.h"
#include "windows/MainButton.h"

using namespace e2e;

namespace {

// The options submenu's entries as the next menu shows them: text -> checked.
QMap<QString, bool> OptionMarks(frmMain& w) {
  QMap<QString, bool> marks;
  w.Menu().SetShowHook([&](QMenu* m) {
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
      for (QAction* a : menu->actions()) {
        if (a->menu())
          walk(a->menu());
        else if (!a->isSeparator())
          marks[a->text()] = a->isChecked();
      }
    };
    walk(m);
    return 0;
  });
  Click(w.Button(7));
  w.Menu().SetShowHook({});
  return marks;
}

}  // namespace

TEST_F(Player, ReplayGainAndDeviceAreRadioEntriesAndResumeReopensTheSongPaused) {
  settings.Set(&Settings::Resume, 0);  // turned on below, through the menu
  auto w = Start();
  QMap<QString, bool> marks = OptionMarks(*w);
  EXPECT_TRUE(marks.value("關閉"));
  EXPECT_FALSE(marks.value("單曲") || marks.value("專輯"));
  EXPECT_TRUE(marks.contains("系統預設") && marks.value("系統預設"));
  EXPECT_FALSE(marks.value("啟動時繼續播放"));

  for (const auto& [entry, mode] : {std::pair{"專輯", 2}, std::pair{"單曲", 1}}) {
    AnswerMenus(*w, QString::fromUtf8(entry));
    Click(w->Button(7));
    EXPECT_EQ(settings.ReplayGain, mode);
    EXPECT_EQ(settings.IniRead("Setting", "ReplayGain", ""), QString::number(mode));
  }
  marks = OptionMarks(*w);
  EXPECT_TRUE(marks.value("單曲"));
  EXPECT_FALSE(marks.value("關閉") || marks.value("專輯"));

  AnswerMenus(*w, QStringLiteral("啟動時繼續播放"));
  Click(w->Button(7));
  w->Menu().SetShowHook({});
  EXPECT_EQ(settings.IniRead("Setting", "Resume", ""), "1");

  // A song of 3 s, played and left at 1.5 s.
  const QString song = root + "/long.wav";
  ASSERT_TRUE(audiotest::WriteSine(song, 44100, 2, 440, 0.3, 3 * 44100));
  DropFiles(Rows(*w), {root + "/music/01 alpha.wav", song});
  ASSERT_EQ(Page(*w)->List().ListCount(), 2);
  DoubleClick(Rows(*w), RowPoint(*w, 1));
  ASSERT_TRUE(StreamActive(*w));
  ModBass::SetPositionBytes(w->audio().Library(), w->audio().CurrentStream, 176400 * 3 / 2);
  const QString title = w->windowTitle();
  Exit(w);
  EXPECT_EQ(settings.IniRead("Setting", "ResumeList", ""), "0");
  EXPECT_EQ(settings.IniRead("Setting", "ResumeRow", ""), "1");
  const double stored = settings.IniRead("Setting", "ResumeByte", "").toDouble();
  EXPECT_NEAR(stored, 176400 * 1.5, 176400 * 0.2);

  settings.Load(root + "/Setting.ini");
  w = Start();
  EXPECT_EQ(Playing(*w), 1);
  EXPECT_EQ(w->audio().Library().ChannelIsActive(w->audio().CurrentStream), AudioLibrary::Paused);
  EXPECT_TRUE(w->Paused());
  EXPECT_EQ(w->windowTitle(), title);
  EXPECT_NEAR(double(w->audio().Library().ChannelGetPosition(w->audio().CurrentStream)), stored, 4);
  EXPECT_NEAR(w->SeekBar()->Value(), stored / 176400, 0.01);
  EXPECT_FALSE(w->Button(0)->isHidden());  // the play button continues from there
  Click(w->Button(0));
  EXPECT_EQ(w->audio().Library().ChannelIsActive(w->audio().CurrentStream), AudioLibrary::Playing);
  EXPECT_GE(double(w->audio().Library().ChannelGetPosition(w->audio().CurrentStream)), stored - 4);
  Exit(w);
}

// The language is one radio entry of four, each language named in its own script; the choice is
// stored at once and the next start shows the window in it.
TEST_F(Player, TheLanguageChosenInTheMenuIsTheNextStartsLanguage) {
  auto w = Start();
  QMap<QString, bool> marks = OptionMarks(*w);
  EXPECT_TRUE(marks.value("自動"));
  EXPECT_TRUE(marks.contains("繁體中文") && marks.contains("简体中文") && marks.contains("English"));
  EXPECT_FALSE(marks.value("English"));

  AnswerMenus(*w, QStringLiteral("English"));
  Click(w->Button(MainButton::Menu));
  w->Menu().SetShowHook({});
  EXPECT_EQ(settings.IniRead("Setting", "Language", ""), "en");
  marks = OptionMarks(*w);
  EXPECT_TRUE(marks.value("English"));
  EXPECT_FALSE(marks.value("自動"));
  EXPECT_EQ(w->Button(MainButton::Menu)->accessibleName(), QStringLiteral("選 單"));  // until the next start
  Exit(w);

  settings.Load(root + "/Setting.ini");
  UiLanguage language;
  ASSERT_TRUE(language.Install(UiLanguage::Resolve(settings.Language, QProcessEnvironment()),
                               QStringLiteral(SV_BIN_DIR "/../share/sonvale/translations")));
  w = Start();
  EXPECT_EQ(w->Button(MainButton::Menu)->accessibleName(), QStringLiteral("Menu"));
  marks = OptionMarks(*w);
  EXPECT_TRUE(marks.value("English"));
  EXPECT_TRUE(marks.contains("Automatic"));
  Exit(w);
}
