// The main window's buttons, menus, tab-strip commands and album art.

#include <QFileInfo>
#include <QImage>
#include <QKeySequence>
#include <QMenu>

#include "app/DatabaseAutoSave.h"
#include "app/SaveName.h"
#include "audio/AudioLibrary.h"
#include "audio/ModBass.h"
#include "controls/DesktopLyrics.h"
#include "controls/ModMenu.h"
#include "controls/PictureBox.h"
#include "controls/clsListViewControl.h"
#include "controls/clsProgress.h"
#include "controls/clsTextEdit.h"
#include "info/modAlbumArt.h"
#include "info/modLrc.h"
#include "platform/ModSetting.h"
#include "playback/ModEqualizer.h"
#include "storage/ModFileFind.h"
#include "windows/PlaybackOptions.h"
#include "windows/TagReadAhead.h"
#include "windows/clsPlayList.h"
#include "windows/frmMain.h"
#include "windows/frmMainDialogs.h"
#include "windows/frmPlayList.h"

namespace {

const char* const kCaptions[8] = {"播 放", "暫 停", "停 止", "上一首", "下一首", "", "等化器", "選 單"};

QString Caption(int index) {
  switch (index) {
    case 5:
      switch (ModSetting::LoopIndex) {
        case 1:
          return QStringLiteral("關閉循環");
        case 2:
          return QStringLiteral("單曲播放");
        case 3:
          return QStringLiteral("循環播放");
        case 4:
          return QStringLiteral("隨機播放");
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
      return index < 8 ? QString::fromUtf8(kCaptions[index]) : QString();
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

// The main menu's 復原, clear of the identifiers of the options.
constexpr int kUndoId = 30;
constexpr int kShowTranslationId = 22;

QString ButtonTip(int index) {
  static const char* const tips[12] = {"播放",       "暫停",         "停止播放",   "播放上一首",
                                       "播放下一首", "切換播放模式", "選擇等化器", "開啟主選單",
                                       "最小化視窗", "最大化視窗",   "結束程式",   "隱藏到系統匣"};
  return index >= 0 && index < 12 ? QString::fromUtf8(tips[index]) : QString();
}

}  // namespace

void frmMain::SetButtonTips() {
  for (int i = 0; i < 12; ++i)
    if (m_cmd[i]) m_cmd[i]->setToolTip(ButtonTip(i));
}

void frmMain::DrawButton(int index, Look look) {
  PictureBox* b = m_cmd[index];
  if (!b) return;
  static constexpr std::uint32_t text[3] = {0x777777, 0xBBBBBB, 0xFFFFFF};
  static constexpr std::uint32_t back[3] = {0x222222, 0x333333, 0x444444};
  static constexpr std::uint32_t frame[3] = {0x555555, 0xBBBBBB, 0xFFFFFF};
  const int l = int(look);
  b->SetBackColor(back[l]);
  b->SetForeColor(text[l]);
  b->Cls();
  const int w = b->ScaleWidth(), h = b->ScaleHeight();
  b->Line(0, 0, w, 0, frame[l]);
  b->Line(0, h - 1, w, h - 1, frame[l]);
  b->Line(0, 0, 0, h, frame[l]);
  b->Line(w - 1, 0, w - 1, h, frame[l]);
  const unsigned f = TextFlags::Center | TextFlags::VCenter | TextFlags::SingleLine | TextFlags::EndEllipsis;
  if (index == 9) {
    m_maximisedGlyph = Maximised();
    DrawWindowGlyph(*b, m_maximisedGlyph, text[l], back[l]);
    b->setToolTip(m_maximisedGlyph ? QStringLiteral("還原視窗") : QStringLiteral("最大化視窗"));
  } else {
    b->DrawText(Caption(index), 0, 0, w, h, f);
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
    case 0:
      if (m_paused) {
        AudioLibrary::ChannelPlay(ModBass::CurrentStream, false);
        StartPlaybackTimers();
        ShowPauseButton();
      } else if (page) {
        if (page->Core().List.ListCount() > 0 && page->Core().List.IndexOfPlaying() != -1)
          page->nPlaySoung();
        else
          page->nLoopSong(false);
      }
      break;
    case 1:
      if (AudioLibrary::ChannelIsActive(ModBass::CurrentStream) == AudioLibrary::Stopped) break;
      m_cmd[0]->show();
      m_cmd[1]->hide();
      DrawButton(0, Look::Normal);
      m_tmrSong.stop();
      m_tmrLyrics.stop();
      m_paused = true;
      AudioLibrary::ChannelPause(ModBass::CurrentStream);
      break;
    case 2:
      ShowIdle();
      break;
    case 3:
    case 4:
      if (page) page->nLoopSong(index == 3);
      break;
    case 5:
      SetPlayMode(ModSetting::LoopIndex > 3 ? 1 : ModSetting::LoopIndex + 1);
      break;
    case 6:
      ShowEqualizerMenu();
      break;
    case 7:
      ShowMainMenu();
      break;
    case 8:
      showMinimized();
      break;
    case 9:
      if (windowState() == Qt::WindowNoState)
        showMaximized();
      else
        showNormal();
      RedrawSongArea();
      ButtonMouseMove(9, 0, 0);
      break;
    case 10:
      ExitRequested = true;
      close();
      break;
    case 11:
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
  ModMenu::MenuCreate();
  ModMenu::MenuAdd(QStringLiteral("加入檔案"), 0, 1);
  ModMenu::MenuAdd(QStringLiteral("加入資料夾"), 0, 2);
  ModMenu::MenuAdd(QString(), ModMenu::MF_SEPARATOR, 0);
  ModMenu::MenuAdd(QStringLiteral("全部清除"), 0, 3);
  ModMenu::MenuAdd(QStringLiteral("復原"), active && active->Core().UndoCount() > 0 ? 0 : ModMenu::MF_GRAYED,
                   kUndoId, QKeySequence(Qt::CTRL | Qt::Key_Z));
  ModMenu::MenuAdd(QString(), ModMenu::MF_SEPARATOR, 0);
  ModMenu::MenuAdd(QStringLiteral("桌面歌詞"), DesktopLyricsWindow() ? ModMenu::MF_CHECKED : 0,
                   kDesktopLyricsId, QKeySequence(Qt::CTRL | Qt::Key_L));
  ModMenu::MenuAddSubmenu(QStringLiteral("選項"));
  ModMenu::MenuAddToSubmenu(QStringLiteral("播放時顯示桌面通知"),
                            ModSetting::MSN == 1 ? ModMenu::MF_CHECKED : 0, 4);
  ModMenu::MenuAddToSubmenu(QStringLiteral("在進度列上顯示頻譜效果"),
                            ModSetting::Vis == 1 ? ModMenu::MF_CHECKED : 0, 5);
  ModMenu::MenuAddToSubmenu(QStringLiteral("歌詞轉為繁體"),
                            ModSetting::LrcTraditional == 1 ? ModMenu::MF_CHECKED : 0, 20);
  ModMenu::MenuAddToSubmenu(QStringLiteral("顯示翻譯"),
                            ModSetting::ShowTranslation == 1 ? ModMenu::MF_CHECKED : 0, kShowTranslationId);
  ModMenu::MenuAddToSubmenu(QStringLiteral("保留標籤的大小寫"),
                            ModSetting::KeepTagCase == 1 ? ModMenu::MF_CHECKED : 0, 21);
  const QStringList devices = AudioLibrary::OutputDevices();
  PlaybackOptions::AddTo(ModMenu::CurrentSubmenu(), devices);
  const int id = ModMenu::MenuShow(this);
  ModMenu::MenuDestroy();
  if (PlaybackOptions::Act(id, devices)) return;
  frmPlayList* page = ActivePage();
  switch (id) {
    case 1:
      if (page) page->AddMediaFiles();
      break;
    case 2:
      if (page) page->AddMediaFolder();
      break;
    case 3:
    case kUndoId:
      if (!page) break;
      if (id == 3)
        page->Core().ClearFile(m_playList->GetOne(-1) ? &m_playList->GetOne(-1)->Core() : nullptr);
      else
        page->UndoRemoval();
      // The list has the keys that go on from here: Ctrl+Z takes the removal back at once.
      page->ListWindow()->setFocus(Qt::OtherFocusReason);
      break;
    case 4:
      ModSetting::MSN = ModSetting::MSN == 1 ? 0 : 1;
      ModSetting::IniWrite(QStringLiteral("Setting"), QStringLiteral("MSN"), ModSetting::MSN);
      break;
    case 5:
      ModSetting::Vis = ModSetting::Vis == 1 ? 0 : 1;
      m_sliderH->SetEnabledVis(ModSetting::Vis != 0);
      WakeSongTimer();
      ModSetting::IniWrite(QStringLiteral("Setting"), QStringLiteral("Vis"), ModSetting::Vis);
      break;
    case 20:
      ModSetting::LrcTraditional = ModSetting::LrcTraditional == 1 ? 0 : 1;
      ModSetting::IniWrite(QStringLiteral("Setting"), QStringLiteral("LrcTraditional"),
                           ModSetting::LrcTraditional);
      if (modLrc::ReloadLyrics()) LoadLyricsPanel();
      break;
    case kDesktopLyricsId:
      ToggleDesktopLyrics();
      break;
    case kShowTranslationId:
      ModSetting::ShowTranslation = ModSetting::ShowTranslation == 1 ? 0 : 1;
      ModSetting::IniWrite(QStringLiteral("Setting"), QStringLiteral("ShowTranslation"),
                           ModSetting::ShowTranslation);
      LayoutLyrics();
      UpdateDesktopLyrics();
      break;
    case 21:
      ModSetting::KeepTagCase = ModSetting::KeepTagCase == 1 ? 0 : 1;
      ModSetting::IniWrite(QStringLiteral("Setting"), QStringLiteral("KeepTagCase"), ModSetting::KeepTagCase);
      ReadDetailsAgain(*m_playList);
      break;
    default:
      break;
  }
  if (((id >= 1 && id <= 3) || id == kUndoId) && m_autoSave) m_autoSave->Touch();
}

void frmMain::ShowTrayMenu() {
  ModMenu::MenuCreate();
  ModMenu::MenuAddSubmenu(QStringLiteral("設定音量"));
  for (int i = 0; i <= 10; ++i)
    ModMenu::MenuAddToSubmenu(QString::number(i * 10) + QStringLiteral(" %"), 0, i + 1);
  ModMenu::MenuCheckRadio(0, 10, ModBass::VolumeMenuIndex, 1);
  const char* const items[5] = {"停止", "暫停", "播放", "上一首", "下一首"};
  for (int i = 0; i < 5; ++i) ModMenu::MenuAdd(QString::fromUtf8(items[i]), 0, 12 + i);
  ModMenu::MenuAdd(QString(), ModMenu::MF_SEPARATOR, 0);
  ModMenu::MenuAdd(QStringLiteral("桌面歌詞"), DesktopLyricsWindow() ? ModMenu::MF_CHECKED : 0,
                   kDesktopLyricsId);
  if (DesktopLyricsWindow() && DesktopLyricsWindow()->Locked())
    ModMenu::MenuAdd(QStringLiteral("解除鎖定桌面歌詞"), 0, kUnlockDesktopLyricsId);
  ModMenu::MenuAdd(QString(), ModMenu::MF_SEPARATOR, 0);
  ModMenu::MenuAdd(QStringLiteral("顯示視窗"), 0, 17);
  ModMenu::MenuAdd(QStringLiteral("結束"), 0, 18);
  const int id = ModMenu::MenuShow(this);
  ModMenu::MenuDestroy();
  if (id >= 1 && id <= 11) {
    // The slider reports its new position, and the volume follows from that report.
    m_sliderVolH->SetValue((id - 1) * 1000);
    return;
  }
  switch (id) {
    case kDesktopLyricsId:
      ToggleDesktopLyrics();
      break;
    case kUnlockDesktopLyricsId:
      SetDesktopLyricsLocked(false);
      break;
    case 12:
      cmdPlay_Click(2);
      break;
    case 13:
      cmdPlay_Click(1);
      break;
    case 14:
      cmdPlay_Click(0);
      break;
    case 15:
      cmdPlay_Click(3);
      break;
    case 16:
      cmdPlay_Click(4);
      break;
    case 17:
      ToggleWindow();
      break;
    case 18:
      ExitRequested = true;
      close();
      break;
    default:
      break;
  }
}

void frmMain::ShowEqualizerMenu() {
  ModMenu::MenuCreate();
  for (const ModEqualizer::Preset& p : ModEqualizer::Presets()) ModMenu::MenuAdd(p.text, 0, p.entry);
  if (ModSetting::IndexEQ >= 1)
    ModMenu::MenuCheckRadio(0, ModEqualizer::EntryCount - 1, ModSetting::IndexEQ, 0);
  const int id = ModMenu::MenuShow(this);
  ModMenu::MenuDestroy();
  if (id >= 1 && id <= ModEqualizer::EntryCount) ModEqualizer::ApplyEqualizer(id);
}

void frmMain::ShowTabMenu() {
  ModMenu::MenuCreate();
  ModMenu::MenuAdd(QStringLiteral("新增播放清單"), 0, 1);
  ModMenu::MenuAdd(QStringLiteral("刪除播放清單"), 0, 2);
  ModMenu::MenuAdd(QStringLiteral("儲存播放清單"), 0, 3);
  const int id = ModMenu::MenuShow(this);
  ModMenu::MenuDestroy();
  const int tab = m_playList->ClickID;
  switch (id) {
    case 1:
      m_playList->Create(-1);
      break;
    case 2:
      if (frmMainDialogs::Question(this, QStringLiteral("您確定要刪除這個播放清單嗎？")))
        m_playList->Delete(tab);
      break;
    case 3:
      SaveTab(tab);
      break;
    default:
      break;
  }
  if (id == 1 || id == 2) {
    if (m_autoSave) m_autoSave->Touch();
  }
}

void frmMain::SaveTab(int tab) {
  frmPlayList* page = m_playList->GetOne(tab);
  if (!page) return;
  const QString name = m_playList->Name(tab);
  const QString filter = QStringLiteral("M3U8 (UTF-8)播放清單|*.m3u8");
  for (;;) {
    int chosen = 0;
    QString path = frmMainDialogs::ShowSaveDialog(
        this, filter, QStringLiteral("儲存 ( ") + name + QStringLiteral(" )"), name, &chosen);
    if (path.isEmpty()) return;
    path = SaveName::WithExtension(path, SaveName::FilterExtension(SaveName::FilterPattern(filter, chosen)));
    if (QFileInfo::exists(path) && !frmMainDialogs::Question(this, SaveName::ReplaceQuestion(path))) continue;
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
