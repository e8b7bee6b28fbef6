// 測量音量 and 編輯標籤 from the rows' menu, and the records, captions and desktop display that
// follow an edited song at once.

#include <QCoreApplication>
#include <QMessageBox>
#include <QSet>

#include "app/DatabaseAutoSave.h"
#include "audio/ModBass.h"
#include "controls/ModTextMove.h"
#include "controls/clsListViewControl.h"
#include "info/ModSongInfo.h"
#include "info/TagEditor.h"
#include "model/clsListView.h"
#include "windows/TagEditDialog.h"
#include "windows/clsPlayList.h"
#include "windows/frmMain.h"
#include "windows/frmPlayList.h"

void frmMain::MeasureLoudness(const std::vector<ItemPtr>& songs) {
  if (!m_loudness || songs.empty() || m_loudnessDialog) return;
  std::vector<LoudnessScan::Song> list;
  QSet<QString> seen;
  for (const ItemPtr& e : songs) {
    // A cue sheet's tracks share one image: it is measured once, as a whole.
    if (!e || e->Http || seen.contains(e->File)) continue;
    seen.insert(e->File);
    // The album as the tags name it: a row's own text may have had its capitals changed.
    list.push_back({e->File, QString(), true});
  }
  auto* dialog = new LoudnessDialog(
      std::move(list), *m_loudness,
      [this](const QString& path) {
        // The song that plays takes its new gain at once.
        if (m_audio.CurrentStream != 0 && m_audio.Library().StreamFileName(m_audio.CurrentStream) == path)
          ModBass::ApplyReplayGain(m_audio, m_audio.CurrentStream, path);
      },
      this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  m_loudnessDialog = dialog;
  dialog->show();
}

void frmMain::EditTags(const std::vector<ItemPtr>& songs) {
  QStringList paths;
  // A cue sheet's track is a part of an image whose tags are the whole image's: not its own to edit.
  for (const ItemPtr& e : songs)
    if (e && !e->Http && !e->Cue && !paths.contains(e->File)) paths << e->File;
  if (paths.isEmpty()) return;
  TagEditDialog dialog(paths, this);
  if (dialog.exec() != QDialog::Accepted) return;
  QStringList problems;
  const QStringList written = dialog.WriteChanges(&problems);
  SongsChanged(written);
  if (!problems.isEmpty()) ShowInformation(problems.join(QLatin1Char('\n')));
}

void frmMain::SongsChanged(const QStringList& paths) {
  if (paths.isEmpty() || !m_playList) return;
  const QSet<QString> changed(paths.begin(), paths.end());
  bool playingChanged = false;
  for (int p = 0; p < m_playList->Count(); ++p) {
    frmPlayList* page = m_playList->GetOne(p);
    if (!page) continue;
    clsListView& list = page->List();
    for (int i = 0; i < list.P_Full_Count(); ++i) {
      const ItemPtr e = list.P_Full_Item(i);
      if (!e || e->Cue || !changed.contains(e->File)) continue;
      const std::optional<clsItem> details =
          ModSongInfo::ReadDetails(e->File, ModSongInfo::TagCaseFor(m_settings.KeepTagCase));
      {
        std::lock_guard lock(m_playList->Records());
        ModSongInfo::ApplyDetails(*e, details);
      }
      if (e == m_nowItem) playingChanged = true;
    }
    page->ListWindow()->viewport()->update();
  }
  if (m_autoSave) m_autoSave->Touch();
  if (playingChanged && m_nowItem) {
    // The caption, the title and the desktop's display name the song as its tags now do.
    const ItemPtr e = m_nowItem;
    NowArtist = e->Artist;
    NowAlbum = e->Album;
    NowTitle = e->Title;
    NowTrack = e->Track;
    NowFullTitle = e->FullTitle;
    m_textMove.ResetCaptions();
    m_textMove.ClearCaptions();
    m_textMove.AddCaption(QCoreApplication::translate("frmMain", "播放 > %1").arg(e->FullTitle), -1);
    DrawSongInfo();
    SetWindowTitle(e->FullTitle);
    SetIconTip(AppTitleText() + QStringLiteral("\r\n") + e->FullTitle);
  }
  emit PlayerChanged();
}
