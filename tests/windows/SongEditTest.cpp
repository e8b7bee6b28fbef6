// 測量音量 and 編輯標籤 from the rows' menu, as a user meets them: the measurement runs with its
// progress and keeps its figures at once, 寫入標籤 puts them into the tags, and an edit shows in
// the rows, the caption and the desktop display at once, also for the song that plays.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "app/DatabaseAutoSave.h"
#include "audio/AudioLibrary.h"
#include "audio/AudioSession.h"
#include "audio/ModBass.h"
#include "audio/ReplayGain.h"
#include "controls/ModMenu.h"
#include "controls/clsListViewControl.h"
#include "info/LoudnessStore.h"
#include "info/TagEditor.h"
#include "model/clsItem.h"
#include "support/MenuEntry.h"
#include "windows/LoudnessDialog.h"
#include "windows/ProgramFolderTest.h"
#include "windows/TagEditDialog.h"
#include "windows/clsPlayList.h"
#include "windows/frmMain.h"
#include "windows/frmMainDialogs.h"
#include "windows/frmPlayList.h"

namespace {

// A FLAC song of a 1 kHz stereo sine at `volume` (20 log10(volume) LUFS), its album and title in
// its tags.
bool MakeSong(const QString& path, double volume, const QString& album, const QString& title) {
  QProcess p;
  p.start("sox", {"-q", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", path, "synth", "4", "sine", "1000",
                  "vol", QString::number(volume)});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return false;
  TagEditor::Values values;
  values[TagEditor::Album] = album;
  values[TagEditor::Title] = title;
  return TagEditor().Write(path, values);
}

class SongEdit : public ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    w = std::make_unique<frmMain>(settings);
    ASSERT_TRUE(w->ok());
    // The decoder plug-ins of the build: the songs are FLAC.
    ModBass::LoadPlugins(QStringLiteral(SV_PLUGIN_DIR));
    w->show();
    page = w->PlayList()->GetOne(0);
    list = page->ListWindow();
    const double volumes[] = {0.5, 0.25, 0.1};
    for (int i = 0; i < 3; ++i) {
      songs << dir.filePath(QStringLiteral("song%1.flac").arg(i));
      ASSERT_TRUE(MakeSong(songs.back(), volumes[i], "Same Album", QStringLiteral("Title %1").arg(i)));
      page->Core().AddFile(songs.back());
    }
    page->PopuLationFinish();
  }
  void TearDown() override {
    w->audio().GainMode = ReplayGain::Off;
    w->ShowIdle();
    w->ExitRequested = true;
    w->close();
    w.reset();
    ProgramFolderTest::TearDown();
  }
  // Chooses `entry` in the next row menu.
  void Choose(const QString& entry) {
    w->Menu().SetShowHook([entry](QMenu* m) { return IdOf(m, entry); });
    page->ShowRowMenu(true);
  }
  void Select(std::initializer_list<int> rows) {
    list->SetRowSelection(-1);
    for (int r : rows) list->SetRowSelection(r);
  }

  std::unique_ptr<frmMain> w;
  frmPlayList* page = nullptr;
  clsListViewControl* list = nullptr;
  QStringList songs;
};

}  // namespace

TEST_F(SongEdit, MeasuredLoudnessIsKeptAtOnceAndWrittenIntoTheTagsOnRequest) {
  Select({});
  Choose(QStringLiteral("測量音量"));  // no row selected: the whole list
  LoudnessDialog* dialog = w->OpenLoudnessDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->Scan().Total(), 3);
  QPushButton* write = nullptr;
  for (QPushButton* b : dialog->findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("寫入標籤")) write = b;
  ASSERT_TRUE(write);
  ASSERT_TRUE(QTest::qWaitFor([&] { return write->isEnabled(); }, 30000))
      << dialog->StatusText().toStdString();
  EXPECT_EQ(dialog->StatusText(), QStringLiteral("已測量 3 首歌曲"));

  // Kept by the player at once, in its own file, before any tag is written.
  EXPECT_FALSE(ReplayGain::Read(songs[0]).trackGain);
  EXPECT_EQ(w->Loudness().Count(), 3);
  LoudnessStore kept(w->Loudness().FilePath());
  kept.Load();
  EXPECT_EQ(kept.Count(), 3) << kept.FilePath().toStdString();
  ReplayGain::Values v;
  ASSERT_TRUE(w->audio().Hooks.measuredGains);
  w->audio().Hooks.measuredGains(songs[0], v);
  ASSERT_TRUE(v.trackGain && v.albumGain);
  EXPECT_NEAR(*v.trackGain, -18 + 6.02, 0.1);  // a stereo sine at 0.5 is -6.02 LUFS
  // The album is the three songs of one folder and one album name (-6, -12 and -20 LUFS): one
  // gain for all three, between those of its loudest and its quietest song.
  EXPECT_GT(*v.albumGain, *v.trackGain);
  EXPECT_LT(*v.albumGain, -18 + 20.0);
  ReplayGain::Values quietest;
  w->audio().Hooks.measuredGains(songs[2], quietest);
  ASSERT_TRUE(quietest.albumGain);
  EXPECT_DOUBLE_EQ(*quietest.albumGain, *v.albumGain);

  write->click();
  for (const QString& s : songs) {
    const ReplayGain::Values tagged = ReplayGain::Read(s);
    ASSERT_TRUE(tagged.trackGain && tagged.albumGain) << s.toStdString();
    EXPECT_NEAR(*tagged.albumGain, *v.albumGain, 0.01);
  }
  EXPECT_NEAR(*ReplayGain::Read(songs[0]).trackGain, *v.trackGain, 0.01);
}

TEST_F(SongEdit, ACancelledMeasurementKeepsNothing) {
  // Enough sound that the cancel comes while the workers are still at it: twenty names of one
  // half-minute song.
  const QString longSong = dir.filePath("long.flac");
  ASSERT_TRUE(QProcess::execute("sox", {"-q", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", longSong,
                                        "synth", "30", "pinknoise"}) == 0);
  for (int i = 0; i < 20; ++i) {
    const QString name = dir.filePath(QStringLiteral("long%1.flac").arg(i));
    ASSERT_TRUE(QFile::link(longSong, name));
    page->Core().AddFile(name);
  }
  page->PopuLationFinish();
  Select({});
  Choose(QStringLiteral("測量音量"));
  LoudnessDialog* dialog = w->OpenLoudnessDialog();
  ASSERT_TRUE(dialog);
  QPushButton* cancel = nullptr;
  for (QPushButton* b : dialog->findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("取消")) cancel = b;
  ASSERT_TRUE(cancel);
  cancel->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return cancel->text() == QStringLiteral("關閉"); }, 30000));
  EXPECT_EQ(dialog->StatusText(), QStringLiteral("已取消測量"));
  EXPECT_LT(dialog->Scan().Done(), 23);
  EXPECT_FALSE(QFile::exists(w->Loudness().FilePath()));
  EXPECT_EQ(w->Loudness().Count(), 0);
}

TEST_F(SongEdit, AnEditOfManySongsChangesWhatWasTypedAndShowsAtOnce) {
  page->PlayRow(0);
  ASSERT_NE(w->audio().CurrentStream, 0u);
  const std::uint32_t playing = w->audio().CurrentStream;
  QSignalSpy changed(w.get(), &frmMain::PlayerChanged);
  QString shownTitle, shownAlbum;
  // The dialog, answered as a user would: the album they share is shown, the titles that differ
  // are blank; a new artist and a new album are typed, the blank title is left alone.
  QTimer::singleShot(0, w.get(), [&] {
    auto* d = qobject_cast<TagEditDialog*>(QApplication::activeModalWidget());
    if (!d) return;
    shownTitle = d->FieldText(TagEditor::Title);
    shownAlbum = d->FieldText(TagEditor::Album);
    d->SetFieldText(TagEditor::Artist, QStringLiteral("新歌手"));
    d->SetFieldText(TagEditor::Album, QStringLiteral("新專輯"));
    d->accept();
  });
  Select({0, 1});
  Choose(QStringLiteral("編輯標籤"));
  EXPECT_EQ(shownTitle, QString());
  EXPECT_EQ(shownAlbum, QStringLiteral("Same Album"));

  for (int i = 0; i < 2; ++i) {
    const auto read = TagEditor::Read(songs[i]);
    ASSERT_TRUE(read);
    EXPECT_EQ((*read)[TagEditor::Artist], QStringLiteral("新歌手"));
    EXPECT_EQ((*read)[TagEditor::Title], QStringLiteral("Title %1").arg(i));
    EXPECT_EQ(page->List().ArrItem(i)->Artist, QStringLiteral("新歌手"));
  }
  EXPECT_EQ((*TagEditor::Read(songs[2]))[TagEditor::Album], QStringLiteral("Same Album"));
  // The song that plays goes on playing, and the window and the desktop name it anew.
  EXPECT_EQ(w->audio().CurrentStream, playing);
  EXPECT_EQ(w->audio().Library().ChannelIsActive(playing), AudioLibrary::Playing);
  EXPECT_EQ(w->NowArtist, QStringLiteral("新歌手"));
  // The full title names the artist, and the window's title is the full title.
  EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("新歌手"))) << w->windowTitle().toStdString();
  EXPECT_EQ(w->NowFullTitle, w->windowTitle());
  EXPECT_GE(changed.count(), 1);
  ASSERT_TRUE(w->AutoSave());
  EXPECT_TRUE(w->AutoSave()->Pending());
}

TEST_F(SongEdit, AReadOnlySongSaysSo) {
  ASSERT_EQ(QFile::setPermissions(songs[1], QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther), true);
  const QByteArray before = [&] {
    QFile f(songs[1]);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  QString message;
  w->dialogs().MessageHook = [&](const QString& text, bool) {
    message = text;
    return true;
  };
  QTimer::singleShot(0, w.get(), [&] {
    if (auto* d = qobject_cast<TagEditDialog*>(QApplication::activeModalWidget())) {
      d->SetFieldText(TagEditor::Genre, QStringLiteral("Rock"));
      d->accept();
    }
  });
  Select({0, 1});
  Choose(QStringLiteral("編輯標籤"));
  EXPECT_TRUE(message.contains(QStringLiteral("song1.flac：檔案是唯讀的"))) << message.toStdString();
  EXPECT_EQ((*TagEditor::Read(songs[0]))[TagEditor::Genre], QStringLiteral("Rock"));
  QFile f(songs[1]);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
}
