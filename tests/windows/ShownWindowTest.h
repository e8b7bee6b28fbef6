#pragma once
// The main window shown and active, in a program folder of its own, its first playlist holding a
// few short sine songs; closed as the player closes at the end of each test.

#include <QString>
#include <QTest>
#include <memory>

#include "audio/AudioTestSupport.h"
#include "windows/ProgramFolderTest.h"
#include "windows/clsPlayList.h"
#include "windows/frmMain.h"
#include "windows/frmPlayList.h"

class ShownWindowTest : public ProgramFolderTest {
 protected:
  // `songs` songs of `seconds` each, the play mode loop-all.
  void Open(int songs, double seconds) {
    settings.LoopIndex = 3;
    w = std::make_unique<frmMain>(settings);
    ASSERT_TRUE(w->ok());
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    page = w->PlayList()->GetOne(0);
    for (int i = 0; i < songs; ++i) {
      const QString song = dir.filePath(QStringLiteral("song%1.wav").arg(i));
      ASSERT_TRUE(audiotest::WriteSine(song, 44100, 2, 440, 0.1, int(seconds * 44100)));
      page->Core().AddFile(song);
    }
    page->PopuLationFinish();
  }
  void TearDown() override {
    if (w) {
      w->ShowIdle();
      w->ExitRequested = true;
      w->close();
      w.reset();
    }
    ProgramFolderTest::TearDown();
  }
  void Key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(w->windowHandle(), k, m); }

  std::unique_ptr<frmMain> w;
  frmPlayList* page = nullptr;
};
