#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <csignal>

#include "app/Settings.h"
#include "audio/ModBass.h"
#include "desktop/SignalExit.h"
#include "windows/ModDialogs.h"
#include "windows/frmMain.h"

// Ended by a signal, the player saves its playlists and its placement as the exit command does.
TEST(SignalExit, TerminationSignalsEndThePlayerAsTheExitCommandDoes) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Settings settings;
    settings.Load(dir.filePath("Setting.ini"));
    auto w = std::make_unique<frmMain>(settings);
    ASSERT_TRUE(w->ok());
    w->show();
    int exits = 0;
    {
      SignalExit onSignal([&] {
        ++exits;
        w->cmdPlay_Click(10);
      });
      ASSERT_TRUE(onSignal.ok());
      ASSERT_EQ(std::raise(sig), 0);  // the default action would end the test program here
      std::raise(sig);                // a second one while the first is handled runs nothing twice
      QElapsedTimer t;
      t.start();
      while (!QFile::exists(dir.filePath("Database.db")) && t.elapsed() < 4000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      QCoreApplication::processEvents();
    }
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(QFile::exists(dir.filePath("Database.db")));
    EXPECT_FALSE(settings.IniRead("Windows", "Width", "").isEmpty());
    EXPECT_FALSE(w->isVisible());
    w.reset();
  }
  // The handlers go with the object: the signals are the system's again.
  struct sigaction now {};
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST(ModDialogs, ToolkitDialogsSpeakTraditionalChinese) {
  if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_zh_TW.qm"))
    GTEST_SKIP() << "qt6-translations-l10n is not installed";
  ASSERT_TRUE(ModDialogs::LoadToolkitTranslation());
  EXPECT_TRUE(ModDialogs::LoadToolkitTranslation());  // once is enough; a second call is harmless
  QDialogButtonBox box(QDialogButtonBox::Cancel);
  const QString cancel = box.button(QDialogButtonBox::Cancel)->text();
  EXPECT_FALSE(cancel.contains(QStringLiteral("Cancel"))) << cancel.toStdString();
  EXPECT_TRUE(cancel.contains(QStringLiteral("取消"))) << cancel.toStdString();
}
