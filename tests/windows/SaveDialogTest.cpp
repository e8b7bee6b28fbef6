// The save dialog itself (not the test hook the window tests use): what comes back is the
// proposed name as it stands, whatever dots it holds, in the folder last used.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>
#include <QWindow>

#include "ProgramFolderTest.h"
#include "app/Settings.h"
#include "windows/DialogSeams.h"
#include "windows/frmMainDialogs.h"

namespace {

// Answers the first file dialog that shows up: accept it as it stands, or dismiss it. `title`
// receives the title its window shows.
void AnswerDialog(bool accept, QString* title = nullptr) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, accept, title] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dlg = qobject_cast<QFileDialog*>(w);
      if (!dlg || !dlg->isVisible()) continue;
      if (title && dlg->windowHandle()) *title = dlg->windowHandle()->title();
      timer->stop();
      timer->deleteLater();
      QMetaObject::invokeMethod(dlg, accept ? "accept" : "reject");
      return;
    }
  });
  timer->start(10);
}

}  // namespace

class SaveDialogTest : public ProgramFolderTest {};

TEST_F(SaveDialogTest, ProposedNameComesBackUnchanged) {
  const QString filter = QStringLiteral("M3U8 (UTF-8)播放清單|*.m3u8");
  struct Case {
    const char* name;
    const char* expected;  // file name returned; empty when dismissed
    bool accept;
  };
  const Case cases[] = {
      {"Vol.2", "Vol.2", true},  // a dot in a playlist name is not an extension to swap
      {"Best.of.mp3", "Best.of.mp3", true},
      {"a/b:c", "a_b_c", true},
      {"Rock", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.FolderPath = root + QStringLiteral("/");
    int index = -1;
    AnswerDialog(c.accept);
    const QString path =
        frmMainDialogs::ShowSaveDialog(DialogSeams{}, settings, nullptr, filter, QStringLiteral("儲存 ( x )"),
                                       QString::fromUtf8(c.name), &index);
    if (!c.accept) {
      EXPECT_TRUE(path.isEmpty());
      EXPECT_EQ(index, 0);
      continue;
    }
    EXPECT_EQ(index, 1);
    EXPECT_EQ(QFileInfo(path).fileName().toStdString(), c.expected);
    EXPECT_EQ(QFileInfo(path).absolutePath().toStdString(), QFileInfo(root).absoluteFilePath().toStdString());
  }
}

TEST_F(SaveDialogTest, TitleShowsTheTabsNameExactly) {
  QString shown;
  AnswerDialog(false, &shown);
  const QString title = QStringLiteral("儲存 ( A [*] B )");
  frmMainDialogs::ShowSaveDialog(DialogSeams{}, settings, nullptr,
                                 QStringLiteral("M3U8 (UTF-8)播放清單|*.m3u8"), title, "x", nullptr);
  EXPECT_EQ(shown, title);
}
