// The window's language: from the setting, else from the session's locale variables, and the
// translation files it loads.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "app/CommandLine.h"
#include "app/UiLanguage.h"

namespace {

QProcessEnvironment Env(std::initializer_list<std::pair<const char*, const char*>> vars) {
  QProcessEnvironment env;
  for (const auto& [k, v] : vars) env.insert(QString::fromLatin1(k), QString::fromLatin1(v));
  return env;
}

const QString kFolder = QStringLiteral(SV_BIN_DIR "/../share/sonvale/translations");

}  // namespace

TEST(UiLanguage, TheSessionsVariablesChooseTheLanguage) {
  struct Case {
    const char* what;
    QProcessEnvironment env;
    const char* language;
  };
  const Case cases[] = {
      {"Taiwan", Env({{"LANG", "zh_TW.UTF-8"}}), "zh_TW"},
      {"Hong Kong", Env({{"LANG", "zh_HK.UTF-8"}}), "zh_TW"},
      {"Macau", Env({{"LANG", "zh_MO"}}), "zh_TW"},
      {"a script tag", Env({{"LANGUAGE", "zh-Hant-HK"}}), "zh_TW"},
      {"mainland", Env({{"LANG", "zh_CN.UTF-8"}}), "zh_CN"},
      {"Singapore", Env({{"LANG", "zh_SG.GB2312"}}), "zh_CN"},
      {"plain zh", Env({{"LANG", "zh"}}), "zh_CN"},
      {"any other language", Env({{"LANG", "de_DE.UTF-8@euro"}}), "en"},
      {"English", Env({{"LANG", "en_US.UTF-8"}}), "en"},
      // The order of precedence: LANGUAGE, LC_ALL, LC_MESSAGES, LANG.
      {"LANGUAGE first", Env({{"LANGUAGE", "en_GB:zh_TW"}, {"LC_ALL", "zh_TW.UTF-8"}}), "en"},
      {"LC_ALL over LANG", Env({{"LC_ALL", "zh_CN.UTF-8"}, {"LANG", "en_US.UTF-8"}}), "zh_CN"},
      {"LC_MESSAGES over LANG", Env({{"LC_MESSAGES", "en_US"}, {"LANG", "zh_TW.UTF-8"}}), "en"},
      {"an empty LANGUAGE", Env({{"LANGUAGE", ""}, {"LANG", "zh_HK"}}), "zh_TW"},
      // A session that asks for no language gets the texts as written.
      {"C", Env({{"LANG", "C.UTF-8"}}), ""},
      {"POSIX", Env({{"LC_ALL", "POSIX"}, {"LANG", "en_US"}}), ""},
      {"nothing", Env({}), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UiLanguage::Resolve(QStringLiteral("auto"), c.env), QLatin1String(c.language)) << c.what;
    // A value the setting does not know is "auto" too.
    EXPECT_EQ(UiLanguage::Resolve(QStringLiteral("klingon"), c.env), QLatin1String(c.language)) << c.what;
  }
}

TEST(UiLanguage, TheSettingForcesOneWhateverTheSession) {
  for (const char* forced : {"zh_TW", "zh_CN", "en"}) {
    EXPECT_EQ(UiLanguage::Resolve(QLatin1String(forced), Env({{"LANG", "de_DE.UTF-8"}})),
              QLatin1String(forced));
    EXPECT_EQ(UiLanguage::Resolve(QLatin1String(forced), Env({{"LANG", "zh_HK"}})), QLatin1String(forced));
  }
}

TEST(UiLanguage, InstallsTheChosenTranslationAndOnlyThatOne) {
  const char* source = "等化器";
  {
    UiLanguage language;
    ASSERT_TRUE(language.Install(QStringLiteral("en"), kFolder));
    EXPECT_EQ(language.language(), QLatin1String("en"));
    EXPECT_EQ(QCoreApplication::translate("frmMain", source), QLatin1String("EQ"));
    ASSERT_TRUE(language.Install(QStringLiteral("zh_CN"), kFolder));
    EXPECT_EQ(QCoreApplication::translate("frmMain", source), QStringLiteral("均衡器"));
    ASSERT_TRUE(language.Install(QStringLiteral("zh_TW"), kFolder));
    EXPECT_EQ(QCoreApplication::translate("frmMain", source), QString::fromUtf8(source));
    // A missing file leaves the texts as written.
    EXPECT_FALSE(language.Install(QStringLiteral("en"), QStringLiteral("/nonexistent")));
    EXPECT_EQ(language.language(), QLatin1String(""));
    EXPECT_EQ(QCoreApplication::translate("frmMain", source), QString::fromUtf8(source));
    ASSERT_TRUE(language.Install(QStringLiteral("en"), kFolder));
  }
  // Gone with the object.
  EXPECT_EQ(QCoreApplication::translate("frmMain", source), QString::fromUtf8(source));
}

// The help is written in English: each language has it translated, the first line naming the
// same options, and a session without a language gets it as written.
TEST(UiLanguage, TheHelpIsInEachLanguage) {
  const struct {
    const char* language;
    const char* start;
  } cases[] = {{"", "usage: sonvale [--help] [--version] [PATH...]\n"},
               {"en", "usage: sonvale [--help] [--version] [PATH...]\n"},
               {"zh_TW", "用法：sonvale [--help] [--version] [路徑...]\n"},
               {"zh_CN", "用法：sonvale [--help] [--version] [路径...]\n"}};
  UiLanguage language;
  for (const auto& c : cases) {
    ASSERT_TRUE(language.Install(QString::fromLatin1(c.language), kFolder)) << c.language;
    const QString help = CommandLine::HelpText();
    EXPECT_TRUE(help.startsWith(QString::fromUtf8(c.start))) << c.language << ": " << help.toStdString();
    EXPECT_TRUE(help.contains(QLatin1String("--version  "))) << c.language;
  }
}
