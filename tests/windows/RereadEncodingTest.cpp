// The row menu's 以其他編碼重新讀取: a song whose tags and lyrics were read in the wrong legacy
// encoding is read again in the one chosen, which is kept for that file.

#include <gtest/gtest.h>

#include <QFile>
#include <QMenu>
#include <QTest>

#include "SystemInput.h"
#include "controls/ModMenu.h"
#include "controls/clsListViewControl.h"
#include "info/modLrc.h"
#include "platform/IconvModules.h"
#include "platform/LegacyText.h"
#include "storage/EncodingChoices.h"
#include "support/MenuEntry.h"
#include "windows/ProgramFolderTest.h"
#include "windows/TagReadAhead.h"
#include "windows/clsPlayList.h"
#include "windows/frmMain.h"
#include "windows/frmPlayList.h"

namespace {

// 晴天 / 周杰伦 and one lyric line 从前从前 in GBK.
const QByteArray kTitle("\xC7\xE7\xCC\xEC"), kArtist("\xD6\xDC\xBD\xDC\xC2\xD7"),
    kLyric("\xB4\xD3\xC7\xB0\xB4\xD3\xC7\xB0");

class RereadEncoding : public ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    LegacyText::SetCodePage(LegacyText::kCodePageAuto);
    QFile in(QStringLiteral(SV_TEST_DATA "/audio/plain22.mp3"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    bytes.chop(128);
    auto field = [](const QByteArray& b) { return b + QByteArray(30 - b.size(), '\0'); };
    bytes += "TAG" + field(kTitle) + field(kArtist) + field({}) + "2003" + field({}) + '\xFF';
    song = dir.filePath("song.mp3");
    QFile out(song);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    QFile lrc(dir.filePath("song.lrc"));
    ASSERT_TRUE(lrc.open(QIODevice::WriteOnly));
    lrc.write("[00:00.00]" + kLyric + "\r\n[00:00.50]" + kLyric + kLyric + "\r\n");

    w = std::make_unique<frmMain>(settings);
    ASSERT_TRUE(w->ok());
    w->show();
    page = w->PlayList()->GetOne(0);
    page->Core().AddFile(song);
    page->PopuLationFinish();
  }
  void TearDown() override {
    w->ShowIdle();
    w->ExitRequested = true;
    w->close();
    w.reset();
    ProgramFolderTest::TearDown();
  }
  // Opens the row menu on the song and answers it with `answer`.
  void Choose(const QString& answer) {
    clsListViewControl* list = page->ListWindow();
    sysinput::Click(list->viewport(), list->GetItemRect(0).center());
    w->Menu().SetShowHook([&](QMenu* m) { return IdOf(m, answer); });
    QTest::keyClick(w->windowHandle(), Qt::Key_Menu);
    w->Menu().SetShowHook({});
  }
  QString Title() const { return page->List().ArrItem(0)->Title; }
  // The lyrics are read on a thread of their own; a slow reading shows them a moment later.
  void WaitForLyrics() {
    (void)QTest::qWaitFor([this] { return w->Lyrics().LrcLoaded; }, 5000);
  }

  const IconvModules iconvModules;  // as the player holds them
  std::unique_ptr<frmMain> w;
  frmPlayList* page = nullptr;
  QString song;
};

}  // namespace

TEST_F(RereadEncoding, TheChosenEncodingIsUsedForTagsAndLyricsAndKept) {
  page->PlayRow(0);
  WaitForLyrics();
  ASSERT_TRUE(w->Lyrics().LrcLoaded);
  EXPECT_EQ(Title(), QStringLiteral("晴天"));
  EXPECT_EQ(w->Lyrics().LrcLines[0].LyricText, QStringLiteral("从前从前"));

  Choose(QStringLiteral("Big5"));
  WaitForLyrics();
  const QString big5Title = LegacyText::DecodeLegacyDetailed(kTitle, "Big5").text;
  ASSERT_NE(big5Title, QStringLiteral("晴天"));
  EXPECT_EQ(Title(), big5Title);
  EXPECT_EQ(page->List().ArrItem(0)->Artist, LegacyText::DecodeLegacyDetailed(kArtist, "Big5").text);
  EXPECT_EQ(w->Lyrics().LrcLines[0].LyricText, LegacyText::DecodeLegacyDetailed(kLyric, "Big5").text);
  // Kept in the player's data, not in the song.
  EXPECT_EQ(EncodingChoices(root + "/" + kEncodingChoicesFile).Choice(song), QStringLiteral("Big5"));
  EXPECT_EQ(w->EncodingChoice(song), QStringLiteral("Big5"));

  // The menu marks the choice; another one replaces it.
  QStringList checked;
  w->Menu().SetShowHook([&](QMenu* m) {
    for (QAction* a : m->actions())
      if (a->menu())
        for (QAction* s : a->menu()->actions())
          if (s->isChecked()) checked << s->text();
    return 0;
  });
  QTest::keyClick(w->windowHandle(), Qt::Key_Menu);
  EXPECT_EQ(checked, QStringList{QStringLiteral("Big5")});
  Choose(QStringLiteral("GB18030"));
  WaitForLyrics();
  EXPECT_EQ(Title(), QStringLiteral("晴天"));
  EXPECT_EQ(w->Lyrics().LrcLines[0].LyricText, QStringLiteral("从前从前"));
  EXPECT_EQ(EncodingChoices(root + "/" + kEncodingChoicesFile).Choice(song), QStringLiteral("GB18030"));
}

// Details read again on the read-ahead's workers (after a change of how capitals are shown) keep
// the encoding chosen for the song.
TEST_F(RereadEncoding, TheReadAheadReadsInTheChosenEncoding) {
  Choose(QStringLiteral("Big5"));
  const QString big5Title = LegacyText::DecodeLegacyDetailed(kTitle, "Big5").text;
  ASSERT_EQ(Title(), big5Title);
  w->hide();  // no drawing of the row reads it first
  page->List().ArrItem(0)->Tag = false;
  TagReadAhead& readAhead = w->PlayList()->ReadAhead();
  const int before = readAhead.Filled();
  readAhead.Queue(*page);
  ASSERT_TRUE(QTest::qWaitFor([&] { return readAhead.Idle(); }, 5000));
  EXPECT_EQ(readAhead.Filled(), before + 1);
  EXPECT_EQ(Title(), big5Title);
}
