// The main window's buttons, menus, tab-strip commands and album art.

#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QImage>
#include <QKeySequence>
#include <QMenu>

#include "app/DatabaseAutoSave.h"
#include "app/FolderSync.h"
#include "app/SaveName.h"
#include "audio/AudioLibrary.h"
#include "audio/ModBass.h"
#include "controls/DesktopLyrics.h"
#include "controls/ModMenu.h"
#include "controls/ModTheme.h"
#include "controls/PictureBox.h"
#include "controls/ThemeColours.h"
#include "controls/clsListViewControl.h"
#include "controls/clsProgress.h"
#include "controls/clsTextEdit.h"
#include "info/modAlbumArt.h"
#include "info/modLrc.h"
#include "playback/ModEqualizer.h"
#include "playback/PlayMode.h"
#include "storage/ModFileFind.h"
#include "windows/KeyboardPath.h"
#include "windows/MainButton.h"
#include "windows/MenuCommand.h"
#include "windows/ModDialogs.h"
#include "windows/PlaybackOptions.h"
#include "windows/TagReadAhead.h"
#include "windows/clsPlayList.h"
#include "windows/frmMain.h"
#include "windows/frmMainDialogs.h"
#include "windows/frmPlayList.h"

namespace {

const char* const kCaptions[8] = {
    QT_TRANSLATE_NOOP("frmMain", "播 放"),  QT_TRANSLATE_NOOP("frmMain", "暫 停"),
    QT_TRANSLATE_NOOP("frmMain", "停 止"),  QT_TRANSLATE_NOOP("frmMain", "上一首"),
    QT_TRANSLATE_NOOP("frmMain", "下一首"), "",
    QT_TRANSLATE_NOOP("frmMain", "等化器"), QT_TRANSLATE_NOOP("frmMain", "選 單"),
};

QString Caption(int index, int loopIndex) {
  switch (index) {
    case 5:
      switch (loopIndex) {
        case PlayMode::NoLoop:
          return QCoreApplication::translate("frmMain", "關閉循環");
        case PlayMode::SingleSong:
          return QCoreApplication::translate("frmMain", "單曲播放");
        case PlayMode::LoopAll:
          return QCoreApplication::translate("frmMain", "循環播放");
        case PlayMode::Shuffle:
          return QCoreApplication::translate("frmMain", "隨機播放");
        default:
          return QString();
      }
    case 8:
      return QString(QChar(0x2574));
    case 10:
      return QString(QChar(0x2573));
    case 11:
      return QString(QChar(0x2193));
    default:
      return index < 8 && *kCaptions[index] ? QCoreApplication::translate("frmMain", kCaptions[index])
                                            : QString();
  }
}

// The names shown are the tags as they were read: the songs are read again (on the read-ahead's
// workers) so that a change of how their capitals are shown is seen at once. CUE tracks keep the
// sheet's names.
void ReadDetailsAgain(clsPlayList& strip) {
  {
    std::lock_guard lock(strip.Records());
    for (frmPlayList* page : strip.Tabs())
      for (int i = 0; i < page->List().P_Full_Count(); ++i)
        if (const ItemPtr e = page->List().P_Full_Item(i); e && !e->Cue) e->Tag = false;
  }
  for (frmPlayList* page : strip.Tabs()) strip.ReadAhead().Queue(*page);
}

// The maximise glyph, a square, or when maximised the restore glyph, two overlapping squares,
// drawn in the button's colours: no font has to hold a symbol for them.
void DrawWindowGlyph(PictureBox& b, bool maximised, std::uint32_t fore, std::uint32_t backColour) {
  const int w = b.ScaleWidth(), h = b.ScaleHeight();
  auto outline = [&b, fore](const QRect& r) {
    b.Line(r.left(), r.top(), r.right() + 1, r.top(), fore);
    b.Line(r.left(), r.bottom(), r.right() + 1, r.bottom(), fore);
    b.Line(r.left(), r.top(), r.left(), r.bottom() + 1, fore);
    b.Line(r.right(), r.top(), r.right(), r.bottom() + 1, fore);
  };
  if (!maximised) {
    const int a = 7;
    outline(QRect((w - a) / 2, (h - a) / 2, a, a));
    return;
  }
  const int a = 6, x0 = (w - a) / 2, y0 = (h - a) / 2;
  const QRect front(x0 - 1, y0 + 1, a, a), behind(x0 + 1, y0 - 1, a, a);
  outline(behind);
  b.FillBox(front.left(), front.top(), front.right(), front.bottom(), backColour);
  outline(front);
}

QString ButtonTip(int index) {
  static const char* const tips[12] = {
      QT_TRANSLATE_NOOP("frmMain", "播放"),       QT_TRANSLATE_NOOP("frmMain", "暫停"),
      QT_TRANSLATE_NOOP("frmMain", "停止播放"),   QT_TRANSLATE_NOOP("frmMain", "播放上一首"),
      QT_TRANSLATE_NOOP("frmMain", "播放下一首"), QT_TRANSLATE_NOOP("frmMain", "切換播放模式"),
      QT_TRANSLATE_NOOP("frmMain", "選擇等化器"), QT_TRANSLATE_NOOP("frmMain", "開啟主選單"),
      QT_TRANSLATE_NOOP("frmMain", "最小化視窗"), QT_TRANSLATE_NOOP("frmMain", "最大化視窗"),
      QT_TRANSLATE_NOOP("frmMain", "結束程式"),   QT_TRANSLATE_NOOP("frmMain", "隱藏到系統匣"),
  };
  return index >= 0 && index < 12 ? QCoreApplication::translate("frmMain", tips[index]) : QString();
}

}  // namespace

void frmMain::SetButtonTips() {
  for (int i = 0; i < 12; ++i)
    if (m_cmd[i]) m_cmd[i]->setToolTip(ButtonTip(i));
}

void frmMain::DrawButton(int index, Look look) {
  PictureBox* b = m_cmd[index];
  if (!b) return;
  static constexpr std::uint32_t text[3] = {ModTheme::kText, 0xBBBBBB, 0xFFFFFF};
  static constexpr std::uint32_t back[3] = {ModTheme::kBack, 0x333333, 0x444444};
  static constexpr std::uint32_t frame[3] = {ModTheme::kFrame, 0xBBBBBB, 0xFFFFFF};
  const int l = int(look);
  b->SetBackColor(back[l]);
  b->SetForeColor(text[l]);
  b->Cls();
  const int w = b->ScaleWidth(), h = b->ScaleHeight();
  // The button the keyboard is on: its frame in the focus colour.
  const std::uint32_t edge = m_keys && m_keys->ButtonMarked(index) ? ModTheme::FocusMark : frame[l];
  b->Line(0, 0, w, 0, edge);
  b->Line(0, h - 1, w, h - 1, edge);
  b->Line(0, 0, 0, h, edge);
  b->Line(w - 1, 0, w - 1, h, edge);
  // A screen reader names the button by what it shows (a glyph button by its tool tip).
  const QString caption = Caption(index, m_settings.LoopIndex);
  if (b->accessibleName() != caption) b->setAccessibleName(caption);
  const unsigned f = TextFlags::Center | TextFlags::VCenter | TextFlags::SingleLine | TextFlags::EndEllipsis;
  if (index == 9) {
    m_maximisedGlyph = Maximised();
    DrawWindowGlyph(*b, m_maximisedGlyph, text[l], back[l]);
    b->setToolTip(m_maximisedGlyph ? QCoreApplication::translate("frmMain", "還原視窗")
                                   : QCoreApplication::translate("frmMain", "最大化視窗"));
  } else {
    b->DrawText(caption, 0, 0, w, h, f);
  }
  b->Refresh();
}

void frmMain::ButtonMouseDown(int index) {
  DrawButton(index, Look::Pressed);
  m_buttonDown = true;
}

void frmMain::ButtonMouseMove(int index, double x, double y) {
  if (m_buttonDown) return;
  PictureBox* b = m_cmd[index];
  if (x > 0 && x < b->width() && y > 0 && y < b->height()) {
    DrawButton(index, Look::Hover);
    // Held so that the move which leaves the button still arrives and restores its look.
    if (QWidget::mouseGrabber() != b && b->isVisible()) b->grabMouse();
  } else {
    DrawButton(index, Look::Normal);
    if (QWidget::mouseGrabber() == b) b->releaseMouse();
  }
}

void frmMain::ButtonMouseUp(int index) {
  m_buttonDown = false;
  PictureBox* b = m_cmd[index];
  DrawButton(index, Look::Normal);
  if (QWidget::mouseGrabber() == b) b->releaseMouse();
}

void frmMain::ButtonClick(int index) {
  cmdPlay_Click(index);
  // The action follows the release, which drew the button with what it showed before: a caption
  // the action changed (the play mode) must show now, not once the pointer moves.
  if (index != 9) DrawButton(index, Look::Normal);
}

void frmMain::cmdPlay_Click(int index) {
  frmPlayList* page = ActivePage();
  switch (index) {
    case MainButton::Play:
      if (m_paused) {
        m_audio.Library().ChannelPlay(m_audio.CurrentStream, false);
        StartPlaybackTimers();
        ShowPauseButton();
      } else if (page) {
        if (page->Core().List.ListCount() > 0 && page->Core().List.IndexOfPlaying() != -1)
          page->nPlaySoung();
        else
          page->nLoopSong(false);
      }
      break;
    case MainButton::Pause:
      if (m_audio.Library().ChannelIsActive(m_audio.CurrentStream) == AudioLibrary::Stopped) break;
      m_cmd[0]->show();
      m_cmd[1]->hide();
      DrawButton(MainButton::Play, Look::Normal);
      m_tmrSong.stop();
      m_tmrLyrics.stop();
      m_paused = true;
      m_audio.Library().ChannelPause(m_audio.CurrentStream);
      break;
    case MainButton::Stop:
      ShowIdle();
      break;
    case MainButton::Previous:
    case MainButton::Next:
      if (page) page->nLoopSong(index == MainButton::Previous);
      break;
    case MainButton::PlayMode:
      SetPlayMode(m_settings.LoopIndex >= PlayMode::Shuffle ? PlayMode::NoLoop : m_settings.LoopIndex + 1);
      break;
    case MainButton::Equaliser:
      ShowEqualizerMenu();
      break;
    case MainButton::Menu:
      ShowMainMenu();
      break;
    case MainButton::Minimise:
      showMinimized();
      break;
    case MainButton::Maximise:
      if (windowState() == Qt::WindowNoState)
        showMaximized();
      else
        showNormal();
      RedrawSongArea();
      ButtonMouseMove(MainButton::Maximise, 0, 0);
      break;
    case MainButton::Exit:
      ExitRequested = true;
      close();
      break;
    case MainButton::ToTray:
      ExitRequested = false;
      close();
      break;
    default:
      break;
  }
  emit PlayerChanged();
}

void frmMain::ShowMainMenu() {
  frmPlayList* active = ActivePage();
  m_menu.MenuCreate();
  m_menu.MenuAdd(QCoreApplication::translate("frmMain", "加入檔案"), 0, MenuCommand::AddFiles);
  m_menu.MenuAdd(QCoreApplication::translate("frmMain", "加入資料夾"), 0, MenuCommand::AddFolder);
  m_menu.MenuAdd(QString(), ModMenu::MF_SEPARATOR, 0);
  m_menu.MenuAdd(QCoreApplication::translate("frmMain", "全部清除"), 0, MenuCommand::ClearList);
  m_menu.MenuAdd(QCoreApplication::translate("frmMain", "復原"),
                 active && active->Core().UndoCount() > 0 ? 0 : ModMenu::MF_GRAYED, MenuCommand::Undo,
                 QKeySequence(Qt::CTRL | Qt::Key_Z));
  m_menu.MenuAdd(QString(), ModMenu::MF_SEPARATOR, 0);
  m_menu.MenuAdd(QCoreApplication::translate("frmMain", "桌面歌詞"),
                 DesktopLyricsWindow() ? ModMenu::MF_CHECKED : 0, MenuCommand::DesktopLyrics,
                 QKeySequence(Qt::CTRL | Qt::Key_L));
  m_menu.MenuAddSubmenu(QCoreApplication::translate("frmMain", "選項"));
  m_menu.MenuAddToSubmenu(QCoreApplication::translate("frmMain", "播放時顯示桌面通知"),
                          m_settings.MSN == 1 ? ModMenu::MF_CHECKED : 0, MenuCommand::Notifications);
  m_menu.MenuAddToSubmenu(QCoreApplication::translate("frmMain", "在進度列上顯示頻譜效果"),
                          m_settings.Vis == 1 ? ModMenu::MF_CHECKED : 0, MenuCommand::Spectrum);
  m_menu.MenuAddToSubmenu(QCoreApplication::translate("frmMain", "歌詞轉為繁體"),
                          m_settings.LrcTraditional == 1 ? ModMenu::MF_CHECKED : 0,
                          MenuCommand::LyricsTraditional);
  m_menu.MenuAddToSubmenu(QCoreApplication::translate("frmMain", "顯示翻譯"),
                          m_settings.ShowTranslation == 1 ? ModMenu::MF_CHECKED : 0,
                          MenuCommand::ShowTranslation);
  m_menu.MenuAddToSubmenu(QCoreApplication::translate("frmMain", "保留標籤的大小寫"),
                          m_settings.KeepTagCase == 1 ? ModMenu::MF_CHECKED : 0, MenuCommand::KeepTagCase);
  const QStringList devices = AudioLibrary::OutputDevices();
  PlaybackOptions::AddTo(m_settings, m_menu.CurrentSubmenu(), devices);
  OfferDesktopUnlockOnHover();
  const int id = m_menu.MenuShowAt(this, m_keys ? m_keys->MenuPlace() : QCursor::pos());
  m_menu.MenuDestroy();
  if (PlaybackOptions::Act(m_settings, m_audio, id, devices)) return;
  frmPlayList* page = ActivePage();
  switch (id) {
    case MenuCommand::AddFiles:
      if (page) page->AddMediaFiles();
      break;
    case MenuCommand::AddFolder:
      if (page) page->AddMediaFolder();
      break;
    case MenuCommand::ClearList:
    case MenuCommand::Undo:
      if (!page) break;
      if (id == MenuCommand::ClearList)
        page->Core().ClearFile(m_playList->GetOne(-1) ? &m_playList->GetOne(-1)->Core() : nullptr);
      else
        page->UndoRemoval();
      // The list has the keys that go on from here: Ctrl+Z takes the removal back at once.
      page->ListWindow()->setFocus(Qt::OtherFocusReason);
      break;
    case MenuCommand::Notifications:
      m_settings.Toggle(&Settings::MSN);
      break;
    case MenuCommand::Spectrum:
      m_settings.Toggle(&Settings::Vis);
      m_sliderH->SetEnabledVis(m_settings.Vis != 0);
      WakeSongTimer();
      break;
    case MenuCommand::LyricsTraditional:
      m_settings.Toggle(&Settings::LrcTraditional);
      if (m_lrc.ReloadLyrics()) LoadLyricsPanel();
      break;
    case MenuCommand::DesktopLyrics:
      ToggleDesktopLyrics();
      break;
    case MenuCommand::ShowTranslation:
      m_settings.Toggle(&Settings::ShowTranslation);
      LayoutLyrics();
      UpdateDesktopLyrics();
      break;
    case MenuCommand::KeepTagCase:
      m_settings.Toggle(&Settings::KeepTagCase);
      ReadDetailsAgain(*m_playList);
      break;
    default:
      break;
  }
  if (((id >= MenuCommand::AddFiles && id <= MenuCommand::ClearList) || id == MenuCommand::Undo) &&
      m_autoSave)
    m_autoSave->Touch();
}

void frmMain::ShowTrayMenu() {
  m_menu.MenuCreate();
  m_menu.MenuAddSubmenu(QCoreApplication::translate("frmMain", "設定音量"));
  for (int i = 0; i <= 10; ++i)
    m_menu.MenuAddToSubmenu(QString::number(i * 10) + QStringLiteral(" %"), 0, MenuCommand::VolumeFirst + i);
  m_menu.MenuCheckRadio(0, 10, m_audio.VolumeMenuIndex, 1);
  const char* const items[5] = {QT_TRANSLATE_NOOP("frmMain", "停止"), QT_TRANSLATE_NOOP("frmMain", "暫停"),
                                QT_TRANSLATE_NOOP("frmMain", "播放"), QT_TRANSLATE_NOOP("frmMain", "上一首"),
                                QT_TRANSLATE_NOOP("frmMain", "下一首")};
  for (int i = 0; i < 5; ++i)
    m_menu.MenuAdd(QCoreApplication::translate("frmMain", items[i]), 0, MenuCommand::TrayStop + i);
  m_menu.MenuAdd(QString(), ModMenu::MF_SEPARATOR, 0);
  m_menu.MenuAdd(QCoreApplication::translate("frmMain", "桌面歌詞"),
                 DesktopLyricsWindow() ? ModMenu::MF_CHECKED : 0, MenuCommand::DesktopLyrics);
  if (DesktopLyricsWindow() && DesktopLyricsWindow()->Locked())
    m_menu.MenuAdd(QCoreApplication::translate("frmMain", "解除鎖定桌面歌詞"), 0,
                   MenuCommand::UnlockDesktopLyrics);
  m_menu.MenuAdd(QString(), ModMenu::MF_SEPARATOR, 0);
  m_menu.MenuAdd(QCoreApplication::translate("frmMain", "顯示視窗"), 0, MenuCommand::TrayShowWindow);
  m_menu.MenuAdd(QCoreApplication::translate("frmMain", "結束"), 0, MenuCommand::TrayExit);
  OfferDesktopUnlockOnHover();
  const int id = m_menu.MenuShow(this);
  m_menu.MenuDestroy();
  if (id >= MenuCommand::VolumeFirst && id <= MenuCommand::VolumeLast) {
    // The slider reports its new position, and the volume follows from that report.
    m_sliderVolH->SetValue((id - MenuCommand::VolumeFirst) * 1000);
    return;
  }
  switch (id) {
    case MenuCommand::DesktopLyrics:
      ToggleDesktopLyrics();
      break;
    case MenuCommand::UnlockDesktopLyrics:
      SetDesktopLyricsLocked(false);
      break;
    case MenuCommand::TrayStop:
      cmdPlay_Click(MainButton::Stop);
      break;
    case MenuCommand::TrayPause:
      cmdPlay_Click(MainButton::Pause);
      break;
    case MenuCommand::TrayPlay:
      cmdPlay_Click(MainButton::Play);
      break;
    case MenuCommand::TrayPrevious:
      cmdPlay_Click(MainButton::Previous);
      break;
    case MenuCommand::TrayNext:
      cmdPlay_Click(MainButton::Next);
      break;
    case MenuCommand::TrayShowWindow:
      ToggleWindow();
      break;
    case MenuCommand::TrayExit:
      ExitRequested = true;
      close();
      break;
    default:
      break;
  }
}

void frmMain::ShowEqualizerMenu() {
  m_menu.MenuCreate();
  for (const ModEqualizer::Preset& p : ModEqualizer::Presets())
    m_menu.MenuAdd(QCoreApplication::translate("ModEqualizer", p.text.toUtf8().constData()), 0, p.entry);
  if (m_settings.IndexEQ >= 1) m_menu.MenuCheckRadio(0, ModEqualizer::EntryCount - 1, m_settings.IndexEQ, 0);
  const int id = m_menu.MenuShowAt(this, m_keys ? m_keys->MenuPlace() : QCursor::pos());
  m_menu.MenuDestroy();
  if (id >= 1 && id <= ModEqualizer::EntryCount) m_equalizer.ApplyEqualizer(id);
}

void frmMain::ShowTabMenu() {
  m_menu.MenuCreate();
  m_menu.MenuAdd(QCoreApplication::translate("frmMain", "新增播放清單"), 0, MenuCommand::NewList);
  m_menu.MenuAdd(QCoreApplication::translate("frmMain", "刪除播放清單"), 0, MenuCommand::DeleteList);
  m_menu.MenuAdd(QCoreApplication::translate("frmMain", "儲存播放清單"), 0, MenuCommand::SaveList);
  m_menu.MenuAdd(QCoreApplication::translate("frmMain", "同步資料夾…"), 0, MenuCommand::WatchFolder);
  const int tab = m_playList->ClickID;
  const frmPlayList* clicked = m_playList->GetOne(tab);
  const QStringList followed = clicked ? clicked->Core().WatchedFolders : QStringList();
  if (!followed.isEmpty()) {
    m_menu.MenuAddSubmenu(QCoreApplication::translate("frmMain", "停止同步"));
    for (int i = 0; i < followed.size(); ++i)
      m_menu.MenuAddToSubmenu(followed[i], 0, MenuCommand::UnwatchFirst + i);
    if (m_folderSync && m_folderSync->Polling())
      m_menu.MenuAdd(QCoreApplication::translate("frmMain", "資料夾太多，無法即時監看：每 %1 秒重新掃描")
                         .arg(m_folderSync->RescanInterval() / 1000),
                     ModMenu::MF_GRAYED, 0);
  }
  const int id = m_menu.MenuShowAt(this, m_keys ? m_keys->MenuPlace() : QCursor::pos());
  m_menu.MenuDestroy();
  if (id >= MenuCommand::UnwatchFirst && id < MenuCommand::UnwatchFirst + followed.size()) {
    UnwatchFolder(tab, followed[id - MenuCommand::UnwatchFirst]);
    return;
  }
  switch (id) {
    case MenuCommand::NewList:
      m_playList->Create(-1);
      break;
    case MenuCommand::DeleteList:
      if (frmMainDialogs::Question(m_dialogs, this,
                                   QCoreApplication::translate("frmMain", "您確定要刪除這個播放清單嗎？")))
        m_playList->Delete(tab);
      break;
    case MenuCommand::SaveList:
      SaveTab(tab);
      break;
    case MenuCommand::WatchFolder:
      if (clicked) WatchFolder(tab, ModDialogs::BrowseForFolder(m_dialogs, m_settings, this));
      break;
    default:
      break;
  }
  if (id == MenuCommand::NewList || id == MenuCommand::DeleteList) {
    if (m_autoSave) m_autoSave->Touch();
  }
  if (id ==
      MenuCommand::DeleteList) {  // a deleted playlist follows nothing any more, and the tabs after it moved
    SaveWatchedFolders();
    if (m_folderSync) m_folderSync->Refresh();
  }
}

void frmMain::SaveTab(int tab) {
  frmPlayList* page = m_playList->GetOne(tab);
  if (!page) return;
  const QString name = m_playList->Name(tab);
  const QString filter = QCoreApplication::translate("frmMain", "M3U8 (UTF-8)播放清單|*.m3u8");
  for (;;) {
    int chosen = 0;
    QString path = frmMainDialogs::ShowSaveDialog(
        m_dialogs, m_settings, this, filter, QCoreApplication::translate("frmMain", "儲存 ( %1 )").arg(name),
        name, &chosen);
    if (path.isEmpty()) return;
    path = SaveName::WithExtension(path, SaveName::FilterExtension(SaveName::FilterPattern(filter, chosen)));
    if (QFileInfo::exists(path) &&
        !frmMainDialogs::Question(m_dialogs, this, SaveName::ReplaceQuestion(path)))
      continue;
    page->Core().SaveList(path, ModFileFind::FolderOf(path));
    return;
  }
}

void frmMain::BeginRename(int tab) {
  if (tab < 0 || tab >= m_playList->Count()) return;
  m_renameIndex = tab;
  const double tabWidth = double(m_picTabs->width()) / m_playList->Count();
  m_picText->setGeometry(int(m_renameIndex * tabWidth + m_picTabs->x() + 5), m_picTabs->y() + 6,
                         std::max(1, int(tabWidth - 10)), m_picText->height());
  m_picText->show();
  m_picText->raise();
  m_txtEdit->SetText(m_playList->Name(tab));
  m_txtEdit->SetFocus();
}

void frmMain::ShowAlbumArt(const QString& file) {
  QImage area(m_picImage->width(), m_picImage->height(), QImage::Format_RGB32);
  const modAlbumArt::AlbumArt art = modAlbumArt::ShowAlbumArt(file, area, &m_folderPictures);
  if (art.source == modAlbumArt::AlbumArt::Source::None) {
    HideAlbumArt();
    return;
  }
  m_picImage->Cls();
  m_picImage->Dc().drawImage(0, 0, area);
  m_picImage->Refresh();
  m_picImage->show();
}
