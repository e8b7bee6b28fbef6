#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>

#include "storage/ModDatabase.h"
#include "storage/PlaylistPage.h"
#include "windows/ProgramFolderTest.h"
#include "windows/clsPlayList.h"
#include "windows/frmMain.h"
#include "windows/frmPlayList.h"

namespace {

// Two playlists of songs on a drive that is not plugged in, which every load keeps.
QByteArray GoodDatabase() {
  std::vector<std::unique_ptr<PlaylistPage>> pages;
  for (const auto& [title, songs] : {std::pair("rock", 11), std::pair("jazz", 7)}) {
    auto page = std::make_unique<PlaylistPage>();
    page->Title = title;
    for (int i = 0; i < songs; ++i) {
      auto it = std::make_shared<clsItem>();
      it->File = QString("/unplugged/%1/%2.mp3").arg(title).arg(i);
      it->Title = QString("%1 %2").arg(title).arg(i);
      page->List.ArrAdd(it);
    }
    pages.push_back(std::move(page));
  }
  return ModDatabase::Serialize({pages[0].get(), pages[1].get()}, 1);
}

QStringList Shown(const frmMain& w) {
  QStringList out;
  for (frmPlayList* p : w.PlayList()->Tabs()) {
    const clsListView& list = p->Core().List;
    out << "[" + p->Core().Title + "]";
    for (int i = 0; i < list.P_Full_Count(); ++i) out << list.P_Full_Item(i)->File;
  }
  return out;
}

// Each playlist's title and songs.
QStringList Listed(const ModDatabase::Contents& c) {
  QStringList want;
  for (const auto& pl : c.Playlists) {
    want << "[" + pl.Title + "]";
    for (const ItemPtr& it : pl.Items) want << it->File;
  }
  return want;
}

QStringList Expected(const QByteArray& bytes) { return Listed(ModDatabase::Parse(bytes, {})); }

QMessageBox* Message(const frmMain& w) {
  for (QMessageBox* box : w.findChildren<QMessageBox*>())
    if (box->isVisible()) return box;
  return nullptr;
}

QAbstractButton* Button(QMessageBox* box, const QString& text) {
  for (QAbstractButton* b : box->buttons())
    if (b->text() == text) return b;
  return nullptr;
}

class DatabaseRecoveryWindow : public ProgramFolderTest {
 protected:
  QString Db() const { return root + "/Database.db"; }
  static void Quit(std::unique_ptr<frmMain>& w) {
    w->ExitRequested = true;
    w->close();
    w.reset();
  }
};

}  // namespace

// A damaged or missing playlists file is told once, in the window, with the songs read and the
// last complete copy; going back to it brings every song back and the exit saves them, while
// going on keeps what was read and leaves the copy for a later start.
TEST_F(DatabaseRecoveryWindow, TheMessageOffersTheLastCompleteCopy) {
  const QByteArray good = GoodDatabase();
  const QByteArray cut = good.left(good.size() * 2 / 5);
  const ModDatabase::Contents partial = ModDatabase::Parse(cut, {});
  const int read = ModDatabase::SongCount(partial);
  ASSERT_GT(read, 0);
  ASSERT_LT(read, 11);
  const struct {
    const char* name;
    bool missing;
    const char* answer;
    QString says;
  } cases[] = {
      {"cut, back to the copy", false, "全部還原", QString("只讀到 %1 首歌").arg(read)},
      {"cut, go on", false, "繼續", QString("只讀到 %1 首歌").arg(read)},
      {"missing, back to the copy", true, "全部還原", "找不到播放清單檔案"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(Db());
    QFile::remove(Db() + ".bak");
    for (const QString& name : QDir(root).entryList({"Database.db.damaged-*"}))
      QFile::remove(root + "/" + name);
    ASSERT_TRUE(ModDatabase::SaveBytes(Db(), good));
    ASSERT_TRUE(ModDatabase::SaveBytes(Db(), good));  // the first save's file is now the backup
    if (c.missing) {
      ASSERT_TRUE(QFile::remove(Db()));
    } else {
      QFile f(Db());
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(cut);
    }

    auto w = std::make_unique<frmMain>(settings);
    ASSERT_TRUE(w->ok());
    w->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Message(*w) != nullptr; }, 5000));
    QMessageBox* box = Message(*w);
    EXPECT_TRUE(box->text().contains(c.says)) << box->text().toStdString();
    EXPECT_TRUE(box->text().contains("上次完整的備份（18 首歌）")) << box->text().toStdString();
    if (!c.missing) {
      EXPECT_TRUE(box->text().contains(QRegularExpression("Database\\.db\\.damaged-\\d{8}-\\d{6}")))
          << box->text().toStdString();
      EXPECT_EQ(Shown(*w), Expected(cut));
    } else {
      EXPECT_EQ(Shown(*w).size(), 1);  // one empty page
    }
    QAbstractButton* answer = Button(box, QString::fromUtf8(c.answer));
    ASSERT_NE(answer, nullptr);
    QTest::mouseClick(answer, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Message(*w) == nullptr; }, 2000));

    const bool back = QString::fromUtf8(c.answer) == "全部還原";
    const QByteArray expected = back ? good : cut;
    EXPECT_EQ(Shown(*w), Expected(expected));
    if (back) {
      EXPECT_EQ(w->PlayList()->ActiveID(), 1);
    }
    Quit(w);

    // The exit saved what the window showed; the copy stays as it was, and the next start has
    // nothing to say.
    EXPECT_EQ(Listed(ModDatabase::Load(Db())), Expected(expected));
    EXPECT_EQ(ModDatabase::Serialize(ModDatabase::Load(Db() + ".bak")), good);
    auto again = std::make_unique<frmMain>(settings);
    again->show();
    QTest::qWait(50);
    EXPECT_EQ(Message(*again), nullptr);
    Quit(again);
  }
}
