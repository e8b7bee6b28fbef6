#include "windows/frmMain.h"

#include <malloc.h>

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <climits>
#include <cmath>
#include <utility>

#include "app/DatabaseAutoSave.h"
#include "app/FolderSync.h"
#include "app/PlaybackClock.h"
#include "app/SaveName.h"
#include "app/Settings.h"
#include "audio/AudioLibrary.h"
#include "audio/ModBass.h"
#include "controls/AccessibleFactory.h"
#include "controls/AppIcon.h"
#include "controls/DesktopLyrics.h"
#include "controls/LyricAnnouncer.h"
#include "controls/ModMenu.h"
#include "controls/ModTextMove.h"
#include "controls/ModTheme.h"
#include "controls/PictureBox.h"
#include "controls/WindowMoveStarter.h"
#include "controls/WindowText.h"
#include "controls/clsListViewControl.h"
#include "controls/clsNotifyIcon.h"
#include "controls/clsProgress.h"
#include "controls/clsTextEdit.h"
#include "info/LyricFont.h"
#include "info/LyricShifts.h"
#include "info/ModSongInfo.h"
#include "info/modLrc.h"
#include "model/clsItem.h"
#include "platform/LegacyText.h"
#include "platform/RegularFile.h"
#include "playback/ModEqualizer.h"
#include "playback/PlayMode.h"
#include "storage/ModDatabase.h"
#include "storage/ModFileFind.h"
#include "storage/PlayQueueFile.h"
#include "storage/SideFile.h"
#include "storage/WatchedFoldersFile.h"
#include "windows/DatabaseRecoveryPrompt.h"
#include "windows/KeyboardPath.h"
#include "windows/LyricsReader.h"
#include "windows/MainButton.h"
#include "windows/TagReadAhead.h"
#include "windows/clsPlayList.h"
#include "windows/frmMainDialogs.h"
#include "windows/frmPlayList.h"

namespace {

const QString kFace = QStringLiteral("Tahoma");
constexpr int kQueueSaveMs = 200;

QString QueuePath(const DataFolders& folders) {
  return folders.dataFolder() + QLatin1Char('/') + QLatin1String(PlayQueueFile::kFileName);
}

QString WatchedPath(const DataFolders& folders) {
  return folders.dataFolder() + QLatin1Char('/') + QLatin1String(WatchedFoldersFile::kFileName);
}
constexpr std::uint32_t kLrcBack = ModTheme::kPanel;
constexpr std::uint32_t kDimText = 0x666666;
// Translations beneath a lyric line: the rows' white, dimmed.
const QColor kTranslationText(170, 170, 170);

QFont LyricFont() { return modLrc::LyricFont(); }

QFont ButtonFont() {
  QFont f(kFace);
  f.setPointSizeF(8.25);
  f.setBold(true);
  return f;
}

bool StreamActive(AudioSession& audio) {
  return audio.Library().ChannelIsActive(audio.CurrentStream) != AudioLibrary::Stopped;
}

QRect Px(const QRectF& r) {
  return QRect(qRound(r.left()), qRound(r.top()), qRound(r.width()), qRound(r.height()));
}

}  // namespace

// The lyric panel and its highlight. Rows are drawn only where exposed, so a long file costs no
// memory per row and a tick moves two widgets and repaints one row.
class LrcOverlay : public QWidget {
 public:
  LrcOverlay(QWidget* parent, const modLrc::LrcState& lrc) : QWidget(parent), m_lrc(lrc) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  QString text;
  int textWidth = 0;  // the panel's width: the text is centred across it, whatever the clip
  std::function<void(int button)> pressed;
  std::function<void(int row)> doubleClicked;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), BgrColour(kLrcBack));
    p.setFont(LyricFont());
    p.setPen(QColor(255, 0, 0));
    ModTheme::DrawTextInBox(p, text, 0, 0, textWidth, modLrc::RowHeight, TextFlags::Center);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (pressed) pressed(e->button() == Qt::RightButton ? 2 : e->button() == Qt::LeftButton ? 1 : 4);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && doubleClicked) doubleClicked(y() / m_lrc.RowPitch());
  }

 private:
  const modLrc::LrcState& m_lrc;
};

class LrcPanel : public QWidget {
 public:
  LrcPanel(QWidget* parent, const modLrc::LrcState& lrc)
      : QWidget(parent), overlay(new LrcOverlay(this, lrc)), m_lrc(lrc) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    overlay->hide();
  }
  std::vector<modLrc::LrcRow> rows;
  LrcOverlay* overlay;
  std::function<void(int button)> moved;
  std::function<void(int row)> doubleClicked;
  // A move with the right button held opens the menu once; the rest of that press's moves, or a
  // press that opened it on the highlight already, open nothing more.
  bool rightPressServed = false;
  std::function<void(int notches)> wheeled;

 protected:
  // Only the rows wholly inside the song area are drawn: a line cut by its edge is left out.
  std::pair<int, int> WholeRows() const {
    return m_lrc.WholeRows(y(), parentWidget() ? parentWidget()->height() : height(), int(rows.size()));
  }
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    p.fillRect(e->rect(), BgrColour(kLrcBack));
    p.setFont(LyricFont());
    p.setPen(QColor(255, 255, 255));
    m_drawn = WholeRows();
    const int pitch = m_lrc.RowPitch();
    const int first = std::max({0, e->rect().top() / pitch, m_drawn.first});
    const int last = std::min({int(rows.size()) - 1, e->rect().bottom() / pitch, m_drawn.second});
    bool translations = false;
    for (int i = first; i <= last; ++i) {
      ModTheme::DrawTextInBox(p, rows[i].text, 0, rows[i].top, width(), modLrc::RowHeight, TextFlags::Center);
      translations = translations || !rows[i].translations.isEmpty();
    }
    if (!translations) return;
    p.setFont(modLrc::TranslationFont());
    p.setPen(kTranslationText);
    for (int i = first; i <= last; ++i)
      for (int k = 0; k < int(rows[i].translations.size()); ++k)
        ModTheme::DrawTextInBox(p, rows[i].translations[k], 0,
                                rows[i].top + modLrc::RowHeight + k * modLrc::TranslationHeight, width(),
                                modLrc::TranslationHeight, TextFlags::Center);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && doubleClicked && e->position().y() >= 0)
      doubleClicked(int(e->position().y()) / m_lrc.RowPitch());
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::RightButton) rightPressServed = false;
    e->ignore();  // the song area below still sees the press
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::RightButton) rightPressServed = false;
    e->ignore();
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    // The release may have gone to the menu: a move without the button ends the press too.
    if (!(e->buttons() & Qt::RightButton)) rightPressServed = false;
    if (!moved) return;
    if (e->buttons() & Qt::LeftButton) {
      moved(1);
    } else if ((e->buttons() & Qt::RightButton) && !rightPressServed) {
      rightPressServed = true;
      moved(2);
    }
  }
  // A move brings rows into the area whole, or takes them to its edge: what was drawn is not
  // what is to be seen any more.
  void moveEvent(QMoveEvent*) override {
    if (WholeRows() != m_drawn) update();
  }
  void wheelEvent(QWheelEvent* e) override {
    m_wheel += e->angleDelta().y();
    const int notches = m_wheel / QWheelEvent::DefaultDeltasPerStep;
    m_wheel -= notches * QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0 && wheeled) wheeled(notches);
  }

 private:
  const modLrc::LrcState& m_lrc;
  std::pair<int, int> m_drawn{0, -1};
  int m_wheel = 0;  // a touchpad's part of a notch, kept for the next
};

void frmMain::ApplySettings() {
  LegacyText::SetCodePage(m_settings.CodePage);
  m_lrc.KaraOK = m_settings.KaraOK;
  m_lrc.LrcTraditional = m_settings.LrcTraditional;
  m_lrc.ShowTranslation = m_settings.ShowTranslation;
  m_audio.GainMode = m_settings.ReplayGain;
  m_audio.GainPreamp = m_settings.ReplayGainPreamp;
  m_equalizer.IndexEQ = m_settings.IndexEQ;
}

frmMain::frmMain(Settings& settings, QWidget* parent)
    : frmMain(settings, DataFolders::Portable(settings.folder()), parent) {}

frmMain::frmMain(Settings& settings, const DataFolders& folders, QWidget* parent)
    : frmMain(settings, folders, std::make_unique<AudioSession>(), nullptr, parent) {}

frmMain::frmMain(Settings& settings, const DataFolders& folders, AudioSession& audio, QWidget* parent)
    : frmMain(settings, folders, nullptr, &audio, parent) {}

frmMain::frmMain(Settings& settings, const DataFolders& folders, std::unique_ptr<AudioSession> own,
                 AudioSession* audio, QWidget* parent)
    : QWidget(parent),
      m_settings(settings),
      m_folders(folders),
      m_encodingChoices(folders.dataFolder() + QStringLiteral("/") + QLatin1String(kEncodingChoicesFile)),
      m_ownAudio(std::move(own)),
      m_audio(audio ? *audio : *m_ownAudio),
      m_equalizer(m_audio) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_OpaquePaintEvent);
  AccessibleFactory::Install();  // before the controls mark their widgets
  setWindowTitle(AppTitleText());
  setWindowIcon(AppIcon());
  // The design size; the placement restore and the minimum size follow.
  resize(600, 500);
  ApplySettings();
  connect(&m_settings, &Settings::Changed, this, &frmMain::ApplySettings);

  // The audio library (it falls back to a silent device, so this fails only when nothing at all
  // can run), the plug-ins, and what each new stream is given (equaliser, lyrics, seek range).
  m_audio.Library().SetOutputDevice(m_settings.OutputDevice);
  if (!m_audio.Library().Init(-1, 44100)) {
    m_audio.Library().Free();
    m_ok = false;
    return;
  }
  ModBass::LoadPlugins(m_folders.pluginFolders());
  m_equalizer.SetStoreHook([this](int entry) { m_settings.Set(&Settings::IndexEQ, entry); });
  m_equalizer.Install();
  m_shifts = std::make_unique<LyricShifts>(m_folders.dataFolder() + QStringLiteral("/") +
                                           QString::fromLatin1(LyricShifts::kFileName));
  m_lyrics = std::make_unique<LyricsReader>(
      m_lrc,
      [this] {
        HideAlbumArt();
        KeepSongShift();
        LoadLyricsPanel();
        if (m_tmrSong.isActive() && !m_lrc.LrcPlain) m_tmrLyrics.start(PlaybackClock::LyricsIntervalMs);
        emit PlayerChanged();  // the desktop's copy of the lyrics
      },
      [this] { return StreamActive(m_audio); });
  m_audio.Hooks.loadLyrics = [this](const QString& path, const QString& song) {
    m_lyricPath = path;
    m_lyricSong = song;
    m_lyricTrack = m_playingCue ? LyricShifts::CueTrack(m_audio.SegmentStart) : QString();
    m_lyrics->Read(path, song, m_encodingChoices.Choice(song));
    KeepSongShift();
    LoadLyricsPanel();
  };
  m_audio.Hooks.setSeekMax = [this](double seconds) { m_sliderH->SetMAX(seconds); };
  m_loudness =
      std::make_unique<LoudnessStore>(m_folders.dataFolder() + QLatin1Char('/') + LoudnessStore::kFileName);
  m_loudness->Load();
  m_audio.Hooks.measuredGains = [this](const QString& path, ReplayGain::Values& v) {
    m_loudness->FillGains(path, v);
  };

  CreateChildren();
  // The stored volume, clamped, on the library and written back as it was applied.
  m_settings.Set(&Settings::SavedVolume, ModBass::SetVolume(m_audio, m_settings.SavedVolume));
  WatchTray();  // a restarted tray gets the icon back

  // The playlists of Database.db (one empty list when there is none), the stored tab active.
  const ModDatabase::Startup found = ModDatabase::StartupLoad(m_folders.databasePath());
  const ModDatabase::Contents& db = found.Loaded;
  for (const ModDatabase::Playlist& stored : db.Playlists) {
    if (!m_playList->Add(-1)) break;
    ModDatabase::LoadPlaylist(m_playList->GetOne(m_playList->hBound())->Core(), stored);
  }
  if (m_playList->Count() == 0) m_playList->Create(-1);
  {
    m_queueBytes = SideFile::Read(QueuePath(m_folders));
    std::vector<PlaylistPage*> pages;
    for (frmPlayList* p : m_playList->Tabs()) pages.push_back(&p->Core());
    PlayQueueFile::Restore(m_queueBytes, pages);
    m_watchedBytes = SideFile::Read(WatchedPath(m_folders));
    WatchedFoldersFile::Restore(m_watchedBytes, pages);
  }
  m_playList->Activate(db.Active >= 0 && db.Active < m_playList->Count() ? db.Active : 0);
  if (m_playList->ActiveID() < 0) m_playList->Activate(0);
  m_playList->draw(false, -1, false);
  if (frmPlayList* page = ActivePage()) page->PopuLationFinish();

  // The layout and everything drawn once: buttons, fonts, the size grip; then the saved
  // placement and the idle display, and the song of the last run when resume is on.
  Form_Resize();
  for (int i = 0; i < MainButton::Count; ++i) DrawButton(i, Look::Normal);
  ModTheme::SetWindowFont(m_picTabs, kFace, 13);
  ModTheme::SetWindowFont(m_picSliderH, kFace, 13);
  m_lrc.ResetLrc();
  ModTheme::DrawSizeGrip(*m_picBarSize);
  RestoreWindowPlacement();
  m_textMove.ResetCaptions();
  ShowIdle();
  if (m_settings.DesktopLyrics == 1) CreateDesktopLyrics();
  RestoreResume();
  SetupAutoSave(found);
  m_folderSync = std::make_unique<FolderSync>(
      [this] {
        std::vector<PlaylistPage*> pages;
        for (frmPlayList* p : m_playList->Tabs()) pages.push_back(&p->Core());
        return pages;
      },
      &m_playList->Records());
  m_folderSync->SetTagCase([this] { return ModSongInfo::TagCaseFor(m_settings.KeepTagCase); });
  connect(m_folderSync.get(), &FolderSync::Synced, this, [this] {
    if (m_autoSave) m_autoSave->Touch();
    emit PlayerChanged();
  });
  // The followed folders are looked at once the window is up: what came while the player was
  // not running is added then.
  QTimer::singleShot(0, m_folderSync.get(), &FolderSync::Refresh);
  DatabaseRecoveryPrompt::Show(this, found, [this, backup = found.Backup] { RestorePlaylists(backup); });
}

frmMain::~frmMain() {
  // The keyboard path draws this window's buttons when their focus marks change, and the buttons
  // lose their focus only as this window's widgets go: it goes first.
  delete std::exchange(m_keys, nullptr);
  if (m_ok && !m_unloaded) Form_Unload();
  m_menu.MenuDestroy();
  m_audio.Hooks.loadLyrics = nullptr;
  m_audio.Hooks.setSeekMax = nullptr;
  m_equalizer.SetStoreHook({});
  m_audio.Hooks.applyEqualizer = nullptr;
  m_audio.Hooks.measuredGains = nullptr;
  delete m_loudnessDialog;  // its measurement ends before the store it fills goes
  qApp->removeEventFilter(this);
}

void frmMain::CreateChildren() {
  auto box = [](QWidget* parent, std::uint32_t back) {
    auto* p = new PictureBox(parent);
    p->SetBackColor(back);
    p->Cls();
    return p;
  };
  m_picMain = box(this, ModTheme::kBack);
  m_picSong = box(this, ModTheme::kPanel);
  AccessibleFactory::Mark(m_picSong, AccessibleFactory::Kind::Label);
  m_picImage = box(m_picSong, 0x000000);
  m_picImage->setGeometry(4, 5, 120, 120);
  m_picImage->hide();
  m_picSliderH = box(this, ModTheme::kBack);
  m_picSliderVolH = box(this, ModTheme::kBack);
  m_picTabs = box(this, ModTheme::kBack);
  m_picPlayList = box(this, ModTheme::kPanel);
  m_picSearch = box(this, ModTheme::kBack);
  m_picBarSize = box(this, ModTheme::kBack);
  m_picBarSize->resize(10, 17);
  m_picBarSize->setCursor(Qt::SizeFDiagCursor);
  m_picText = box(this, ModTheme::kBack);
  m_picText->setGeometry(0, 0, 100, 14);
  m_picText->hide();
  for (int i = 0; i < 12; ++i) {
    auto* b = box(this, ModTheme::kBack);
    AccessibleFactory::Mark(b, AccessibleFactory::Kind::Button);
    b->setMouseTracking(true);
    b->SetBoxFont(ButtonFont());
    b->resize(MainLayout::DesignButton(i).size().toSize());
    connect(b, &PictureBox::MouseDown, this, [this, i](int button, int, double, double) {
      if (button == 1) ButtonMouseDown(i);
    });
    connect(b, &PictureBox::MouseMove, this,
            [this, i](int, int, double x, double y) { ButtonMouseMove(i, x, y); });
    connect(b, &PictureBox::MouseUp, this, [this, i](int button, int, double, double) {
      if (button == 1) ButtonMouseUp(i);
    });
    connect(b, &PictureBox::Click, this, [this, i] { ButtonClick(i); });
    connect(b, &PictureBox::MouseLeave, this, [this, i] {
      if (!m_buttonDown) DrawButton(i, Look::Normal);
    });
    m_cmd[i] = b;
  }
  m_cmd[1]->hide();
  SetButtonTips();

  m_fraLrc = new LrcPanel(m_picSong, m_lrc);
  m_lyricsAnnouncer = new LyricAnnouncer(m_fraLrc);
  m_fraLrc->setAccessibleDescription(QCoreApplication::translate("frmMain", "歌詞"));
  m_fraLrc->hide();
  m_fraLrc->moved = [this](int button) { LyricMouse(button); };
  m_fraLrc->overlay->pressed = [this](int button) {
    if (button == 2) m_fraLrc->rightPressServed = true;
    LyricMouse(button);
  };
  m_fraLrc->doubleClicked = [this](int row) { LyricDoubleClick(row); };
  m_fraLrc->overlay->doubleClicked = [this](int row) { LyricDoubleClick(row); };
  m_fraLrc->wheeled = [this](int notches) {
    // Timed lyrics follow the song; only a plain text is the user's to scroll.
    if (m_lrc.LrcPlain)
      m_fraLrc->move(0, m_lrc.ScrolledPanelTop(m_fraLrc->y(), notches, m_picSong->height()));
  };

  // The rename and search boxes.
  m_txtEdit = std::make_unique<clsTextEdit>();
  m_txtEdit->SetTargetPictureBox(m_picText);
  m_txtEdit->Create();
  m_txtSearch = std::make_unique<clsTextEdit>();
  m_txtSearch->SetTargetPictureBox(m_picSearch);
  m_txtSearch->Create();
  connect(m_txtEdit.get(), &clsTextEdit::KeyDown, this, [this](int key, int) {
    if (key == 27 && m_renameIndex >= 0) {  // Esc: the rename is cancelled, as a lost focus does
      m_picText->hide();
      m_renameIndex = -2;
      return;
    }
    if (key != 13 || m_renameIndex < 0) return;
    m_playList->SetName(m_renameIndex, m_txtEdit->text());
    m_playList->draw(false, -1, false);
    m_picText->hide();
    if (m_autoSave) m_autoSave->Touch();
  });
  connect(m_txtEdit.get(), &clsTextEdit::EditLostFocus, this, [this] {
    m_picText->hide();
    m_renameIndex = -2;
  });
  m_txtSearch->SetHint(QCoreApplication::translate("frmMain", "搜尋目前的播放清單"),
                       QCoreApplication::translate("frmMain", "搜尋"), kDimText);
  m_txtEdit->Edit()->setAccessibleName(QCoreApplication::translate("frmMain", "播放清單名稱"));
  connect(m_txtSearch.get(), &clsTextEdit::Changed, this, [this] {
    if (frmPlayList* page = ActivePage()) page->Filter(m_txtSearch->text(), true);
  });

  // The volume and seek bars.
  m_sliderVolH = std::make_unique<clsProgress>();
  m_sliderVolH->SetTargetPictureBox(m_picSliderVolH);
  m_sliderVolH->Create();
  m_sliderVolH->SetProgressHeightDelta(0);
  m_sliderVolH->SetFontSize(7);
  m_sliderVolH->SetMAX(10000);
  m_sliderVolH->SetPageSize(200);
  m_sliderVolH->SetEnabledVis(false);
  m_sliderVolH->SetValue(m_settings.SavedVolume);
  m_picSliderVolH->setToolTip(QCoreApplication::translate("frmMain", "音量"));
  connect(m_sliderVolH.get(), &clsProgress::PositionSet, this, [this](double pos, double) {
    m_settings.Set(&Settings::SavedVolume, ModBass::SetVolume(m_audio, int(std::lround(pos))));
    emit PlayerChanged();
  });
  connect(m_sliderVolH.get(), &clsProgress::MouseInside, this, [this](bool enter) {
    if (enter) m_sliderVolH->SetFocus();
  });
  m_sliderH = std::make_unique<clsProgress>();
  m_sliderH->SetAudio(m_audio);
  m_sliderH->SetTargetPictureBox(m_picSliderH);
  m_sliderH->Create();
  m_sliderH->SetProgressHeightDelta(0);
  m_sliderH->SetMAX(100);
  m_sliderH->SetPageSize(2);
  m_sliderH->SetEnabled(false);
  m_sliderH->SetValue(0);
  m_picSliderH->setAccessibleName(QCoreApplication::translate("frmMain", "播放位置"));
  connect(m_sliderH.get(), &clsProgress::PositionSetByMouse, this, [this](double pos) { SeekTo(pos); });
  m_sliderH->SetCaptionOf([this](double value) { return m_seekText.Of(value, m_sliderH->MAX()); });
  connect(m_sliderH.get(), &clsProgress::PostRender, this, [this](bool enabled) {
    if (enabled)
      m_sliderH->text(m_seekText.Of(m_sliderH->Value(), m_sliderH->MAX()), 0, 1, true, ModTheme::kText);
  });
  connect(m_sliderH.get(), &clsProgress::MouseInside, this, [this](bool enter) {
    if (enter) m_sliderH->SetFocus();
  });

  // The tab strip over the playlist area.
  m_playList = std::make_unique<clsPlayList>();
  m_playList->SetMainWindow(this);
  m_playList->Init(m_picPlayList, m_picTabs);
  m_picTabs->setAccessibleName(QCoreApplication::translate("frmMain", "播放清單分頁"));
  connect(m_playList.get(), &clsPlayList::MouseDown, this, [this](int) {
    if (frmPlayList* page = ActivePage()) page->PopuLationFinish();
  });
  connect(m_playList.get(), &clsPlayList::MouseUp, this, [this](int button) {
    if (m_autoSave) m_autoSave->Touch();  // a tab may have moved
    if (button == 2) ShowTabMenu();
  });
  connect(m_playList.get(), &clsPlayList::DblClick, this, [this] { BeginRename(m_playList->ClickID); });
  connect(m_picPlayList, &PictureBox::Resize, this, [this] {
    if (frmPlayList* page = ActivePage()) m_playList->MoveSize(page);
  });
  connect(m_picSong, &PictureBox::Resize, this, [this] { LayoutLyrics(); });

  // The tray icon, not shown yet.
  m_icon = std::make_unique<clsNotifyIcon>();
  m_icon->IconInit(this);
  connect(m_icon.get(), &clsNotifyIcon::LButtonDown, this, [this] { ToggleWindow(); });
  connect(m_icon.get(), &clsNotifyIcon::RButtonDown, this, [this] {
    raise();
    activateWindow();
    ShowTrayMenu();
  });

  // Window moves from the background and the song area once the pointer is dragged; sizing
  // from the grip.
  m_moveStarter = new WindowMoveStarter([this] { Form_MouseDown(1); },
                                        [this] { return !Maximised() && windowHandle(); }, this);
  for (QWidget* p : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_picMain.data()),
                     static_cast<QWidget*>(m_picSong.data()), static_cast<QWidget*>(m_picImage.data())})
    m_moveStarter->Watch(p);
  connect(m_picMain, &PictureBox::DblClick, this, [this] { cmdPlay_Click(MainButton::Maximise); });
  connect(m_picBarSize, &PictureBox::MouseDown, this, [this](int button, int, double, double) {
    if (button != 1 || !windowHandle() || Maximised()) return;
    windowHandle()->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
  });

  // The timers: all off until a song starts or a caption moves.
  m_tmrSong.setInterval(PlaybackClock::SongIntervalMs);
  m_tmrSong.setTimerType(Qt::PreciseTimer);
  m_tmrLyrics.setInterval(PlaybackClock::LyricsIntervalMs);
  m_tmrLyrics.setTimerType(Qt::PreciseTimer);
  m_timer1.setInterval(PlaybackClock::CaptionIntervalMs);
  m_queueSave.setSingleShot(true);
  m_queueSave.setInterval(kQueueSaveMs);
  connect(&m_queueSave, &QTimer::timeout, this, &frmMain::SaveQueue);
  m_trayCheck.setSingleShot(true);
  m_trayCheck.setInterval(kTrayCheckMs);
  connect(&m_trayCheck, &QTimer::timeout, this, [this] {
    if (isVisible() || m_unloaded || m_icon->IconVisible()) return;
    m_icon->IconDelete();
    m_minimisedForTray = m_trayCheckFromNormal;
    showMinimized();
  });
  connect(&m_tmrSong, &QTimer::timeout, this, &frmMain::tmrSong_Timer);
  connect(&m_tmrLyrics, &QTimer::timeout, this, &frmMain::tmrLyrics_Timer);
  m_textMove.Init(m_picMain, &m_timer1);
  connect(&m_timer1, &QTimer::timeout, this, [this] { m_textMove.TimerTick(); });

  m_keys = new KeyboardPath(*this);
  connect(m_keys, &KeyboardPath::SearchMarkChanged, this, [this] { update(Px(m_areas.Shape1)); });
}

bool frmMain::focusNextPrevChild(bool next) {
  return (m_keys && m_keys->Move(next)) || QWidget::focusNextPrevChild(next);
}

// ---------------------------------------------------------------- layout and display

double frmMain::TwipsPerPixel() const {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  return MainLayout::TwipsPerPixel(s ? s->logicalDotsPerInch() : 96.0);
}

bool frmMain::Maximised() const {
  // The state asked for is not the state the window is in: without a window manager a request to
  // maximise changes nothing on the screen, so only a window that covers its work area counts.
  if (!isMaximized() || isMinimized()) return false;
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!s) return true;
  const QSize area = s->availableGeometry().size();
  const QSize frame = frameGeometry().size();
  constexpr int slack = 8;  // a window manager may keep a few pixels of its own
  return frame.width() + slack >= area.width() && frame.height() + slack >= area.height();
}

void frmMain::Form_Resize() {
  if (isMinimized() || !m_picMain) return;
  const double tpp = TwipsPerPixel();
  // Never larger than the screen's free area, which may be smaller than the minimum.
  const QSize room = AvailableArea().isEmpty() ? QSize(INT_MAX, INT_MAX) : AvailableArea().size();
  const int minW = std::min(MainLayout::MinimumPixels(MainLayout::MinWidthTwips, tpp), room.width());
  const int minH = std::min(MainLayout::MinimumPixels(MainLayout::MinHeightTwips, tpp), room.height());
  setMinimumSize(minW, minH);
  if (!Maximised() && (width() < minW || height() < minH))
    resize(std::max(width(), minW), std::max(height(), minH));

  MainLayout::Layout(m_areas, width(), height());
  const auto& a = m_areas;
  m_picMain->setGeometry(Px(a.picMain));
  m_picSong->setGeometry(Px(a.picSong));
  m_picTabs->setGeometry(Px(a.picTabs));
  m_picPlayList->setGeometry(Px(a.picPlayList));
  m_picSliderH->setGeometry(Px(a.picSliderH));
  m_picSliderVolH->setGeometry(Px(a.picSliderVolH));
  for (int i = 0; i < 12; ++i) m_cmd[i]->setGeometry(Px(a.cmdPlay[i]));
  m_picSearch->setGeometry(Px(a.picSearch));
  m_picBarSize->setGeometry(Px(a.picBarSize));
  update();
}

void frmMain::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (windowState() == Qt::WindowNoState && isVisible()) m_normalGeometry = geometry();
}

void frmMain::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Form_Resize();
  if (windowState() == Qt::WindowNoState) m_normalGeometry = geometry();
  // A window manager that carries out a maximise (or undoes one) reports it by the new size.
  if (m_maximisedGlyph != Maximised()) DrawButton(MainButton::Maximise, Look::Normal);
  if (m_ok && !m_unloaded) RedrawSongArea();
}

void frmMain::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) {
    Form_Resize();
    DrawButton(MainButton::Maximise, Look::Normal);
    WakeSongTimer();  // a spectrum shown again moves at once
  }
}

void frmMain::paintEvent(QPaintEvent*) {
  if (m_takeSnapshot) QTimer::singleShot(0, this, std::exchange(m_takeSnapshot, nullptr));
  QPainter p(this);
  p.fillRect(rect(), BgrColour(ModTheme::kBack));
  p.setBrush(Qt::NoBrush);
  const QRectF shapes[] = {m_areas.Shape1, m_areas.Shape2, m_areas.Shape3};
  for (const QRectF& r : shapes) {
    const QRect px = Px(r);
    // The search box's frame is its focus mark.
    const bool marked = &r == &shapes[0] && m_keys && m_keys->SearchMarked();
    p.setPen(BgrColour(marked ? ModTheme::FocusMark : ModTheme::kFrame));
    p.drawRect(px.adjusted(0, 0, -1, -1));
  }
}

void frmMain::mousePressEvent(QMouseEvent* event) {
  event->accept();  // a move of the window starts from the drag that may follow (m_moveStarter)
}

void frmMain::Form_MouseDown(int button) {
  if (button != 1 || Maximised() || !windowHandle()) return;
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  windowHandle()->startSystemMove();
}

void frmMain::RedrawSongArea() {
  if (!StreamActive(m_audio))
    ShowIdle();
  else
    DrawSongInfo();
}

void frmMain::DrawSongInfo() {
  if (m_lrc.LrcLoaded || !m_picSong) return;
  PictureBox& s = *m_picSong;
  s.SetFontSize(16);
  s.SetForeColor(0xFFFFFF);
  s.Cls();
  const bool pic = !m_picImage->isHidden();
  const int x1 = pic ? 130 : 7, x2 = pic ? 130 : 5, r = pic ? 130 : 7;
  const int sw = s.ScaleWidth(), sh = s.ScaleHeight();
  const unsigned f = TextFlags::Left | TextFlags::VCenter | TextFlags::SingleLine | TextFlags::EndEllipsis;
  const QString line1 = NowTrack.isEmpty() ? NowTitle : NowTrack + QStringLiteral(".") + NowTitle;
  s.DrawText(line1, x1, -45, sw - x1, sh, f);
  s.DrawText(NowAlbum, x2, -8, sw - r, sh, f);
  s.DrawText(NowArtist, x2, 30, sw - r, sh, f);
  s.Refresh();
  QStringList shown;
  for (const QString& part : {line1, NowAlbum, NowArtist})
    if (!part.trimmed().isEmpty()) shown << part.trimmed();
  s.setAccessibleName(shown.join(QStringLiteral(", ")));
}

void frmMain::ShowIdle() {
  // Nothing plays: the picture, the song area, the titles and the lyrics cleared, the play button
  // back, the timers and the seek bar stopped, the caption list emptied, the stream freed.
  HideAlbumArt();
  PictureBox& s = *m_picSong;
  s.Cls();
  QFont big = s.BoxFont();
  big.setFamily(kFace);
  big.setPointSizeF(50);
  big.setBold(true);
  s.SetBoxFont(big);
  const int sw = s.ScaleWidth(), sh = s.ScaleHeight();
  const unsigned f = TextFlags::Center | TextFlags::VCenter | TextFlags::SingleLine | TextFlags::EndEllipsis;
  s.SetForeColor(ModTheme::kFrame);
  s.DrawText(AppTitleText(), 0, 0, sw, sh, f);
  s.SetForeColor(ModTheme::kText);
  s.DrawText(AppTitleText(), 1, 4, sw, sh, f);
  s.Refresh();
  s.setAccessibleName(AppTitleText());
  SetWindowTitle(AppTitleText());
  m_icon->IconTip(AppTitleText());
  m_lrc.ResetLrc();
  m_lyrics->Cancel();
  m_fraLrc->rows.clear();
  m_lyricsAnnouncer->SetLine(QString());
  m_picMain->Cls();
  m_picMain->Refresh();
  m_textMove.ClearCaptions();
  m_paused = false;
  m_fraLrc->hide();
  m_cmd[0]->show();
  m_cmd[1]->hide();
  m_tmrSong.stop();
  m_tmrLyrics.stop();
  if (m_desktop) m_desktop->hide();  // stopped: nothing to show on the desktop
  m_sliderH->SetEnabled(false);
  m_sliderH->SetEnabledVis(false);
  m_sliderH->SetValue(0);
  m_textMove.NewList();
  ModBass::FreeCurrent(m_audio);
  NowFullTitle.clear();
  m_nowItem.reset();
  emit PlayerChanged();
}

void frmMain::ToggleWindow() {
  if (isVisible()) {
    if (windowState() == Qt::WindowNoState) m_normalGeometry = geometry();
    // Without a notification area a hidden window could never be brought back.
    if (!m_icon->IconAdd()) {
      if (!isMinimized()) m_minimisedForTray = windowState() == Qt::WindowNoState;
      showMinimized();
      return;
    }
    const bool wasNormal = windowState() == Qt::WindowNoState;
    hide();
    malloc_trim(0);  // give the freed heap back while the player sits in the tray
    // The availability check can be wrong (a tray service with no tray drawing its icons): if no
    // icon can be seen a moment later, the window comes back minimised rather than be lost.
    // Restarted by each hide, so that an earlier hide's check never judges a later one early.
    m_trayCheckFromNormal = wasNormal;
    m_trayCheck.start();
  } else {
    m_trayCheck.stop();
    show();
    raise();
    activateWindow();
    m_icon->IconDelete();
    RedrawSongArea();
    WakeSongTimer();
  }
}

void frmMain::TrayRestarted() {
  if (isVisible()) return;
  // The toolkit still counts the icon as shown after the old tray went away, so showing it again
  // alone would not register it with the new one.
  m_icon->IconDelete();
  m_icon->IconAdd();
}

void frmMain::WatchTray() {
  // The tray of the desktop is a D-Bus service; when it comes back after a restart, a hidden
  // player must put its icon back or it can no longer be reached.
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  m_trayWatcher = new QDBusServiceWatcher(QStringLiteral("org.kde.StatusNotifierWatcher"), bus,
                                          QDBusServiceWatcher::WatchForRegistration, this);
  connect(m_trayWatcher, &QDBusServiceWatcher::serviceRegistered, this, [this] { TrayRestarted(); });
}

void frmMain::SetWindowTitle(const QString& title) { setWindowTitle(WindowText::LiteralTitle(title)); }
void frmMain::SetIconTip(const QString& tip) { m_icon->IconTip(tip); }
void frmMain::EmptySearch() { m_txtSearch->SetText(QString()); }

void frmMain::HideAlbumArt() {
  m_picImage->Cls();
  m_picImage->hide();
}

void frmMain::SetPlayingCue(bool cue) { m_playingCue = cue; }

void frmMain::SetNowPlaying(const clsItem& e) {
  NowArtist = e.Artist;
  NowAlbum = e.Album;
  NowTitle = e.Title;
  NowTrack = e.Track;
  NowFullTitle = e.FullTitle;
  // Songs start only on the active page; its playing record is the one named here.
  ItemPtr playing = ActivePage() ? ActivePage()->List().PlayingItem() : nullptr;
  m_nowItem = playing.get() == &e ? playing : nullptr;
}

void frmMain::SendNowPlaying(const QString&) { emit NotifySong(); }

void frmMain::StartPlaybackTimers() {
  m_tmrSong.start(PlaybackClock::SongIntervalMs);
  // Without timed lyrics the lyric tick would only find that it has nothing to do.
  if (m_lrc.LrcLoaded && !m_lrc.LrcPlain)
    m_tmrLyrics.start(PlaybackClock::LyricsIntervalMs);
  else
    m_tmrLyrics.stop();
  UpdateDesktopLyrics();
}

void frmMain::WakeSongTimer() {
  if (m_tmrSong.isActive()) m_tmrSong.start(PlaybackClock::SongIntervalMs);
  // The lyric tick sleeps until the lyrics next move: a jump moves them now.
  if (m_tmrLyrics.isActive()) m_tmrLyrics.start(PlaybackClock::LyricsIntervalMs);
}

void frmMain::EnableSeekBar(bool spectrum) {
  m_sliderH->SetEnabled(true);
  m_sliderH->SetEnabledVis(spectrum);
}

void frmMain::ShowPauseButton() {
  m_cmd[0]->hide();
  m_cmd[1]->show();
  DrawButton(MainButton::Pause, Look::Normal);
  emit PlayerChanged();
}

// ---------------------------------------------------------------- placement

void frmMain::RestoreWindowPlacement() {
  const double tpp = TwipsPerPixel();
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  const QRect screenPx = s ? s->geometry() : QRect(0, 0, 1920, 1080);
  MainLayout::PlacementIni ini;
  ini.width = QString::number(m_settings.Width);
  ini.height = QString::number(m_settings.Height);
  ini.top = QString::number(m_settings.Top, 'g', 17);
  ini.left = QString::number(m_settings.Left, 'g', 17);
  const QRect g = geometry();
  const QRectF twips(g.x() * tpp, g.y() * tpp, g.width() * tpp, g.height() * tpp);
  // The minimum in whole pixels, as twips: the size the layout will give the window.
  const QSizeF minimum(MainLayout::MinimumPixels(MainLayout::MinWidthTwips, tpp) * tpp,
                       MainLayout::MinimumPixels(MainLayout::MinHeightTwips, tpp) * tpp);
  const QRectF r =
      MainLayout::RestorePlacement(twips, screenPx.width() * tpp, screenPx.height() * tpp, ini, minimum);
  const QRect wanted(int(std::lround(r.left() / tpp)), int(std::lround(r.top() / tpp)),
                     int(std::lround(r.width() / tpp)), int(std::lround(r.height() / tpp)));
  // A placement saved at another scale or on a larger screen would leave the window, and its
  // buttons, beyond the screen.
  setGeometry(MainLayout::FitToArea(wanted, AvailableArea()));
  m_normalGeometry = geometry();
  // Maximised over that place: a restore brings the window back to it.
  if (m_settings.Maximized == 1) setWindowState(windowState() | Qt::WindowMaximized);
}

QRect frmMain::AvailableArea() const {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  return s ? s->availableGeometry() : QRect();
}

void frmMain::SaveWindowPlacement() {
  // Minimised in place of the tray counts as being in the tray: the place it had then is kept.
  const bool standIn = m_minimisedForTray && isMinimized();
  const bool maximised = windowState() == Qt::WindowMaximized;  // also while hidden in the tray
  if (windowState() != Qt::WindowNoState && !standIn && !maximised) return;
  const double tpp = TwipsPerPixel();
  // Maximised, the place kept is the one a restore goes back to.
  const QRect g = isVisible() && !standIn && !maximised ? geometry() : m_normalGeometry;
  m_settings.Set(&Settings::Maximized, maximised ? 1 : 0);
  m_settings.Set(&Settings::Width, int(std::lround(g.width() * tpp)));
  m_settings.Set(&Settings::Height, int(std::lround(g.height() * tpp)));
  // A Wayland window is placed by the compositor and never learns where: the place kept from a
  // session that knew it stays for the next such session.
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
  m_settings.Set(&Settings::Top, double(std::lround(g.y() * tpp)));
  m_settings.Set(&Settings::Left, double(std::lround(g.x() * tpp)));
}

// ---------------------------------------------------------------- closing and saving

void frmMain::QueueChanged() { m_queueSave.start(); }

void frmMain::SaveQueue() {
  m_queueSave.stop();
  std::vector<const PlaylistPage*> pages;
  for (frmPlayList* p : m_playList->Tabs()) pages.push_back(&p->Core());
  const QByteArray bytes = PlayQueueFile::Serialize(pages);
  if (bytes == m_queueBytes) return;
  if (SideFile::Write(QueuePath(m_folders), bytes)) m_queueBytes = bytes;
}

void frmMain::SaveWatchedFolders() {
  std::vector<const PlaylistPage*> pages;
  for (frmPlayList* p : m_playList->Tabs()) pages.push_back(&p->Core());
  const QByteArray bytes = WatchedFoldersFile::Serialize(pages);
  if (bytes == m_watchedBytes) return;
  if (SideFile::Write(WatchedPath(m_folders), bytes)) m_watchedBytes = bytes;
}

void frmMain::WatchFolder(int tab, const QString& folder) {
  frmPlayList* page = m_playList->GetOne(tab);
  if (!page || folder.isEmpty()) return;
  const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  if (!page->Core().WatchedFolders.contains(clean)) page->Core().WatchedFolders << clean;
  SaveWatchedFolders();
  m_playList->draw(false, -1, false);
  if (m_folderSync) m_folderSync->Refresh();
}

void frmMain::UnwatchFolder(int tab, const QString& folder) {
  frmPlayList* page = m_playList->GetOne(tab);
  if (!page || !page->Core().WatchedFolders.removeAll(folder)) return;
  SaveWatchedFolders();
  m_playList->draw(false, -1, false);
  if (m_folderSync) m_folderSync->Refresh();
}

bool frmMain::SaveDatabase() {
  std::vector<const PlaylistPage*> pages;
  for (frmPlayList* p : m_playList->Tabs()) pages.push_back(&p->Core());
  return ModDatabase::Save(m_folders.databasePath(), pages, m_playList->ActiveID(), nullptr,
                           m_keepBackup ? ModDatabase::BackupRule::Keep : ModDatabase::BackupRule::Replace);
}

void frmMain::RestorePlaylists(const ModDatabase::Contents& stored) {
  // A fresh first page before the old ones leave: the strip never goes without a page.
  while (m_playList->Count() > 1) m_playList->Delete(m_playList->hBound());
  m_playList->Add(-1);
  m_playList->Delete(0);
  for (size_t i = 0; i < stored.Playlists.size(); ++i) {
    if (i > 0 && !m_playList->Add(-1)) break;
    ModDatabase::LoadPlaylist(m_playList->GetOne(m_playList->hBound())->Core(), stored.Playlists[i]);
  }
  {
    // The stored playlists follow the folders their tabs followed.
    std::vector<PlaylistPage*> pages;
    for (frmPlayList* p : m_playList->Tabs()) pages.push_back(&p->Core());
    WatchedFoldersFile::Restore(m_watchedBytes, pages);
  }
  m_playList->Activate(stored.Active >= 0 && stored.Active < m_playList->Count() ? stored.Active : 0);
  m_playList->draw(false, -1, false);
  for (frmPlayList* page : m_playList->Tabs()) {
    page->PopuLationFinish();
    m_playList->ReadAhead().Queue(*page);
  }
  SaveQueue();  // the queues left with the pages they belonged to
  if (m_folderSync) m_folderSync->Refresh();
  if (m_autoSave) m_autoSave->Touch();
}

void frmMain::SetupAutoSave(const ModDatabase::Startup& found) {
  const ModDatabase::Contents& loaded = found.Loaded;
  m_keepBackup = found.Rule == ModDatabase::BackupRule::Keep;
  // The snapshot shares the records; the worker reads them a run at a time under the strip's
  // record lock, which every change of a record on this thread takes too.
  auto snapshot = [this]() -> DatabaseAutoSave::Bytes {
    SaveQueue();           // the queue names places in the lists that are about to be saved
    SaveWatchedFolders();  // and the bindings their tabs, which may have moved
    std::vector<const PlaylistPage*> pages;
    for (frmPlayList* p : m_playList->Tabs()) pages.push_back(&p->Core());
    return [contents = ModDatabase::Snapshot(pages, m_playList->ActiveID()),
            records = &m_playList->Records()] { return ModDatabase::Serialize(contents, records); };
  };
  m_autoSave = std::make_unique<DatabaseAutoSave>(
      std::move(snapshot), [path = m_folders.databasePath(), rule = found.Rule](const QByteArray& bytes) {
        return ModDatabase::SaveBytes(path, bytes, nullptr, rule);
      });
  // What the file holds: the file's own bytes, not the loaded playlists', since details read
  // ahead after the load are not in the file yet and the exit should save them. A load that read
  // the whole file knows them already; else they are read after the first paint (a zero timer
  // would run before the window's first expose and hold the paint back).
  const bool known = loaded.FileSize >= 0;
  if (known) m_autoSave->SetSaved(loaded.FileHash, loaded.FileSize);
  m_takeSnapshot = [this, known] {
    if (m_autoSave && !known)
      m_autoSave->SetSavedFrom([path = m_folders.databasePath()] {
        RegularFile found(path);
        QFile file;
        return found.OpenInto(file) ? file.readAll() : QByteArray();
      });
    // The songs the file holds without details: the active page's rows on the screen first.
    if (frmPlayList* page = ActivePage()) m_playList->ReadAhead().Queue(*page);
    for (frmPlayList* page : m_playList->Tabs()) m_playList->ReadAhead().Queue(*page);
  };
  qApp->installEventFilter(this);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
  if (m_keys) m_keys->Watch(watched, event);
  if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
      WindowKey(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event)))
    return true;
  // The window system follows the Menu key with a keyboard context menu for the focus: in the
  // search box that key has opened the row menu already.
  if (event->type() == QEvent::ContextMenu && watched == m_txtSearch->Edit() &&
      static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard)
    return true;
  // Every change of a playlist comes from a click, a key or a drop on the playlist area or the
  // tab strip; the auto-save only needs to hear that something may have changed.
  const QEvent::Type t = event->type();
  if (m_autoSave && (t == QEvent::MouseButtonRelease || t == QEvent::KeyRelease || t == QEvent::Drop) &&
      watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    if (w == m_picPlayList || w == m_picTabs || m_picPlayList->isAncestorOf(w) ||
        m_picTabs->isAncestorOf(w)) {
      m_autoSave->Touch();
      emit PlayerChanged();  // rows came or went: whether there is a next song may have changed
    }
  }
  return QWidget::eventFilter(watched, event);
}

void frmMain::closeEvent(QCloseEvent* event) {
  if (!ExitRequested) {
    event->ignore();
    if (isVisible()) ToggleWindow();
    return;
  }
  Form_Unload();
  event->accept();
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

void frmMain::Form_Unload() {
  if (m_unloaded || !m_ok) return;
  m_unloaded = true;
  SaveQueue();
  SaveWatchedFolders();
  m_folderSync.reset();
  // An exit that changed nothing leaves the file as it is.
  if (m_autoSave)
    m_autoSave->SaveAtExit();
  else
    SaveDatabase();
  m_autoSave.reset();
  SaveResume();
  if (!StreamActive(m_audio)) ShowIdle();
  m_tmrSong.stop();
  m_tmrLyrics.stop();
  ModBass::FreeCurrent(m_audio);
  AudioLibrary::PluginFreeAll();
  m_audio.Library().Free();
  SaveWindowPlacement();
  m_sliderH->Terminate();
  m_sliderVolH->Terminate();
  m_icon->IconDelete();
}

// ---------------------------------------------------------------- ticks

void frmMain::tmrSong_Timer() {
  const auto stream = m_audio.CurrentStream;
  const double pos = ModBass::PositionSeconds(m_audio.Library(), stream);
  m_sliderH->SetValue(PlaybackClock::SeekValue(m_playingCue, pos, m_audio.SegmentStart));
  PrepareFollowing(stream, pos);
  // A single song repeated by the stream itself never ends: its start again is announced as the
  // end of the song would have announced it.
  if (stream != 0 && stream == m_tickStream && pos + 1.0 < m_tickPos &&
      m_settings.LoopIndex == PlayMode::SingleSong)
    emit PositionJumped();
  m_tickStream = stream;
  m_tickPos = pos;
  // The track's own length, not the bar's range (a second at least): a shorter track would run on into
  // the next one.
  if (!PlaybackClock::SongEnded(m_playingCue, StreamActive(m_audio), pos, m_audio.SegmentStart,
                                ModBass::SongSeconds(m_audio))) {
    ScheduleSongTick();
    // While the spectrum keeps this tick at its own pace, a lyric move due before the next one
    // is shown by this wake-up instead of one of its own.
    if (SongTickPacesLyrics() && m_tmrLyrics.isActive() &&
        m_tmrLyrics.remainingTime() <= PlaybackClock::SongIntervalMs)
      tmrLyrics_Timer();
    return;
  }
  switch (PlaybackClock::EndOfSong(ActiveListCount(), m_settings.LoopIndex, m_playingCue)) {
    case PlaybackClock::EndAction::Stop:
      ShowIdle();
      break;
    case PlaybackClock::EndAction::RepeatWhole:
      // A stream set to loop never ends; one that ended before it was set starts again.
      m_audio.Library().ChannelPlay(stream, false);
      emit PositionJumped();
      break;
    case PlaybackClock::EndAction::RepeatCue:
      // The last track's stream has ended with the file: it must play again before the jump.
      if (!StreamActive(m_audio)) m_audio.Library().ChannelPlay(stream, false);
      ModBass::SetPositionBytes(m_audio.Library(), stream, m_audio.SegmentStart);
      emit PositionJumped();
      break;
    case PlaybackClock::EndAction::Next:
      if (frmPlayList* page = ActivePage()) page->nLoopSong(false);
      break;
    case PlaybackClock::EndAction::None:
      // The ended song stays shown and nothing moves: the next tick finds the same end again.
      if (m_tmrSong.isActive()) m_tmrSong.setInterval(PlaybackClock::LongestIntervalMs);
      return;
  }
  // What follows starts from the beginning of a song: the next tick comes at the song pace.
  if (m_tmrSong.isActive()) m_tmrSong.setInterval(PlaybackClock::SongIntervalMs);
}

void frmMain::ScheduleSongTick() {
  // Nothing on the screen changes before the next tick but what the tick itself shows.
  if (!m_tmrSong.isActive()) return;
  const int track = m_sliderH->hWnd() ? m_sliderH->hWnd()->ScaleWidth() - 2 : 0;
  m_tmrSong.setInterval(
      PlaybackClock::NextTickMs(m_sliderH->Value(), m_sliderH->MAX(), track, m_sliderH->SpectrumShown()));
}

// A few seconds before a song ends, the song that the end will start is opened off this thread
// and queued behind it (or, repeating one song, the stream is set to loop); a CUE track followed
// by the next track of its image plays on into it instead. What is wanted is worked out afresh on
// every tick, so a sort, a queued song, a tab or a mode change replaces it.
void frmMain::PrepareFollowing(AudioLibrary::Handle stream, double pos) {
  constexpr double kAheadSeconds = 5.0;
  if (!StreamActive(m_audio)) return;
  if (ModBass::SecondsToEnd(m_audio, pos) > kAheadSeconds) return;
  // Single-song repeat loops the stream itself, from its last sample to its first; an empty
  // active page stops at the end whatever the mode.
  const bool any = ActiveListCount() > 0;
  m_audio.Library().ChannelSetLoop(stream, any && m_settings.LoopIndex == PlayMode::SingleSong);
  frmPlayList* page = ActivePage();
  const ItemPtr e =
      any && (m_settings.LoopIndex == PlayMode::LoopAll || m_settings.LoopIndex == PlayMode::Shuffle)
          ? page->List().ArrItem(page->List().indexOfFollowing())
          : ItemPtr();
  const NextStream::Key key = e ? NextStream::Key{e->File, e->Cue ? std::uint64_t(e->Offset) : 0,
                                                  e->Cue ? std::uint64_t(e->Length) : 0}
                                : NextStream::Key{};
  if (ModBass::PlayOnInto(m_audio, key) || !e || !ModFileFind::FileExists(e->File)) {
    m_audio.Following().Cancel();
    return;
  }
  m_audio.Following().Want(stream, key);
}

void frmMain::tmrLyrics_Timer() {
  // The desktop lyrics are there for a player in the tray as well.
  const bool desktop = m_desktop && m_desktop->isVisible();
  if (!PlaybackClock::LyricsTickRuns(StreamActive(m_audio), (isVisible() && !isMinimized()) || desktop,
                                     m_playingCue, m_lrc.LrcLoaded))
    return;
  ShowLyricsFrame();
}

void frmMain::ShowLyricsFrame() {
  if (!PlaybackClock::LyricsTickRuns(StreamActive(m_audio), true, m_playingCue, m_lrc.LrcLoaded)) return;
  static const QFontMetricsF metrics([] {
    QFont f(kFace);
    f.setPointSizeF(8.25);
    return f;
  }());
  const double pos = ModBass::PositionSeconds(m_audio.Library(), m_audio.CurrentStream) + m_lrc.LrcOffset;
  static const QFontMetricsF lyricMetrics(LyricFont());
  const auto measure = [](const QString& t) { return metrics.horizontalAdvance(t); };
  const auto frame = m_lrc.ShowLrcAt(pos, m_picSong->width(), m_picSong->height(), measure,
                                     [](const QString& t) { return lyricMetrics.horizontalAdvance(t); });
  UpdateDesktopLyrics(frame ? &*frame : nullptr);
  // The tick sleeps until the lyrics next move: before the first line, until it begins.
  if (!frame) {
    const std::optional<double> first = m_lrc.SeekTimeOfRow(0);
    m_tmrLyrics.setInterval(PlaybackClock::LyricsTickMs(first ? *first + m_lrc.LrcOffset - pos : 0.0));
    return;
  }
  const int wait =
      PlaybackClock::LyricsTickMs(m_lrc.SecondsToNextMove(pos, m_picSong->width(), *frame, measure));
  // The song tick shows the move; this one only stands in should that tick stop.
  m_tmrLyrics.setInterval(SongTickPacesLyrics() ? wait + PlaybackClock::SongIntervalMs : wait);
  m_fraLrc->move(0, int(std::lround(frame->panelTop)));
  LrcOverlay* o = m_fraLrc->overlay;
  const int w = std::max(0, int(std::lround(frame->overlayWidth)));
  const bool shown = !frame->endMarker && w > 0;
  // A new layout hides the highlight; the tick after it must show it again even when the line
  // and its place are the same as before.
  const bool changed = o->text != frame->text || o->x() != frame->overlayLeft ||
                       o->y() != frame->overlayTop || o->width() != w || o->isHidden() == shown ||
                       o->textWidth != m_fraLrc->width();
  if (!changed) return;
  o->text = frame->text;
  m_lyricsAnnouncer->SetLine(shown ? frame->text : QString());
  o->textWidth = m_fraLrc->width();
  o->setGeometry(frame->overlayLeft, frame->overlayTop, w, frame->overlayHeight);
  o->setVisible(shown);
  o->update();
}

bool frmMain::SongTickPacesLyrics() const {
  return m_tmrSong.isActive() && m_tmrSong.interval() <= PlaybackClock::SongIntervalMs &&
         m_sliderH->SpectrumShown();
}

void frmMain::LoadLyricsPanel() {
  m_sweepLine = nullptr;  // new lines, perhaps where the old ones were
  if (!m_lrc.LrcLoaded) {
    m_fraLrc->hide();
    return;
  }
  m_picSong->Cls();
  m_picSong->Refresh();
  m_picSong->setAccessibleName(QString());  // the lyrics in it say what plays
  m_fraLrc->show();
  LayoutLyrics();
}

void frmMain::LayoutLyrics() {
  if (!m_fraLrc || !m_lrc.LrcLoaded) return;
  modLrc::LrcLayout l = m_lrc.LayoutLrc(m_picSong->width(), m_picSong->height());
  m_fraLrc->rows = std::move(l.rows);  // a file may have a million of them
  m_fraLrc->setGeometry(l.panelLeft, l.panelTop, l.panelWidth, l.panelHeight);
  m_fraLrc->overlay->hide();
  m_fraLrc->update();
  // The new layout lies below the song area until a tick places it; a paused song has no ticks.
  if (m_audio.Library().ChannelIsActive(m_audio.CurrentStream) == AudioLibrary::Paused) ShowLyricsFrame();
}

QWidget* frmMain::LyricPanel() const { return m_fraLrc; }
QWidget* frmMain::LyricOverlay() const { return m_fraLrc ? m_fraLrc->overlay : nullptr; }

void frmMain::LyricMouse(int button) {
  if (!StreamActive(m_audio) || !m_lrc.LrcLoaded) return;
  if (button != 2) {
    Form_MouseDown(button);
    return;
  }
  m_menu.MenuCreate();
  m_menu.MenuAdd(QCoreApplication::translate("frmMain", "卡啦 OK 模式"),
                 m_lrc.KaraokeOn() ? ModMenu::MF_CHECKED : 0, modLrc::CmdKaraoke);
  m_menu.MenuAdd(QCoreApplication::translate("frmMain", "延遲半秒"), 0, modLrc::CmdLater);
  m_menu.MenuAdd(QCoreApplication::translate("frmMain", "提前半秒"), 0, modLrc::CmdEarlier);
  m_menu.MenuAdd(QCoreApplication::translate("frmMain", "重設時間"),
                 m_lrc.LrcOffset == 0 ? ModMenu::MF_GRAYED : 0, modLrc::CmdResetShift);
  m_menu.MenuAdd(QString(), ModMenu::MF_SEPARATOR, 0);
  m_menu.MenuAdd(QCoreApplication::translate("frmMain", "桌面歌詞"), m_desktop ? ModMenu::MF_CHECKED : 0,
                 kDesktopLyricsId, QKeySequence(Qt::CTRL | Qt::Key_L));
  // Locked, the desktop lyrics take no click of their own: they are unlocked from here or the tray.
  if (m_desktop && m_desktop->Locked())
    m_menu.MenuAdd(QCoreApplication::translate("frmMain", "解除鎖定桌面歌詞"), 0, kUnlockDesktopLyricsId);
  OfferDesktopUnlockOnHover();
  const int id = m_menu.MenuShow(this);
  m_menu.MenuDestroy();
  if (id == kDesktopLyricsId) {
    ToggleDesktopLyrics();
    return;
  }
  if (id == kUnlockDesktopLyricsId) {
    SetDesktopLyricsLocked(false);
    return;
  }
  m_lrc.RunMenuCommand(id);
  if (id == modLrc::CmdKaraoke) m_settings.Set(&Settings::KaraOK, m_lrc.KaraOK);
  if (id == modLrc::CmdLater || id == modLrc::CmdEarlier || id == modLrc::CmdResetShift) KeepLyricShift();
}

void frmMain::KeepSongShift() {
  if (m_lrc.LrcLoaded && !m_lyricSong.isEmpty())
    m_lrc.LrcOffset = m_shifts->ShiftOf(m_lyricSong, m_lyricTrack);
}

void frmMain::KeepLyricShift() {
  if (m_shifts && !m_lyricSong.isEmpty()) m_shifts->SetShift(m_lyricSong, m_lrc.LrcOffset, m_lyricTrack);
  ShowLyricsFrame();  // paused, the shift shows at once
}

void frmMain::LyricDoubleClick(int row) {
  if (!StreamActive(m_audio)) return;
  const std::optional<double> t = m_lrc.SeekTimeOfRow(row);
  if (!t) return;
  // From the start of a CUE track, as the seek bar counts.
  const auto s = m_audio.CurrentStream;
  ModBass::SetPositionBytes(m_audio.Library(), s,
                            AudioLibrary::ChannelSeconds2Bytes(s, m_audio.SegmentStart / 176400.0 + *t));
  WakeSongTimer();
}

// ---------------------------------------------------------------- pages

frmPlayList* frmMain::ActivePage() const { return m_playList ? m_playList->Active() : nullptr; }

int frmMain::ActiveListCount() const {
  frmPlayList* page = ActivePage();
  return page ? page->Core().List.ListCount() : 0;
}

QString frmMain::LyricsText() const { return m_lrc.PlainText(); }

void frmMain::ShowInformation(const QString& text) { frmMainDialogs::Information(m_dialogs, this, text); }

bool frmMain::LyricsLoaded() const { return m_lrc.LrcLoaded; }

QString frmMain::EncodingChoice(const QString& file) const { return m_encodingChoices.Choice(file); }

void frmMain::ChooseEncoding(const QString& file, const QString& encoding) {
  m_encodingChoices.SetChoice(file, encoding);
  if (file != m_lyricSong) return;
  m_lyrics->Read(m_lyricPath, m_lyricSong, m_encodingChoices.Choice(file));
  KeepSongShift();
  LoadLyricsPanel();
}

int frmMain::PopupMenu(QWidget* owner, const QVector<std::pair<QString, int>>& items) {
  m_menu.MenuCreate();
  for (const auto& [text, id] : items)
    m_menu.MenuAdd(text, text.isEmpty() && id == 0 ? ModMenu::MF_SEPARATOR : 0, id);
  const int id = m_menu.MenuShow(owner ? owner : this);
  m_menu.MenuDestroy();
  return id;
}

// ---------------------------------------------------------------- the desktop

void frmMain::OpenPaths(const QStringList& paths) {
  frmPlayList* page = ActivePage();
  if (!page || paths.isEmpty()) return;
  clsListView& list = page->List();
  const int before = list.P_Full_Count();
  page->Core().FilesDropped(paths);  // clears the search first, so the view is the full list
  if (m_autoSave) m_autoSave->Touch();
  if (list.P_Full_Count() > before && list.ListCount() > before) page->PlayRow(before);
  emit PlayerChanged();  // the list may have gained its first songs
}

void frmMain::RaiseWindow() {
  if (!isVisible()) {
    ToggleWindow();  // from the tray: shown, raised, the icon removed
    return;
  }
  if (isMinimized()) {
    m_minimisedForTray = false;
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
  }
  raise();
  activateWindow();
}

void frmMain::SeekTo(double seconds) {
  const auto s = m_audio.CurrentStream;
  if (s == 0) return;
  ModBass::SetPositionBytes(m_audio.Library(), s,
                            AudioLibrary::ChannelSeconds2Bytes(s, m_audio.SegmentStart / 176400.0 + seconds));
  WakeSongTimer();
  ShowLyricsFrame();  // paused, no tick shows the new line
  emit PositionJumped();
}

void frmMain::SetPlayMode(int mode) {
  m_settings.Set(&Settings::LoopIndex, mode);
  if (frmPlayList* page = ActivePage()) page->PopuLationFinish();
  emit PlayerChanged();
}

void frmMain::SetLoopIndex(int mode) {
  SetPlayMode(mode);
  DrawButton(MainButton::PlayMode, Look::Normal);
}

void frmMain::Play() { cmdPlay_Click(MainButton::Play); }
void frmMain::Pause() { cmdPlay_Click(MainButton::Pause); }
void frmMain::Stop() { cmdPlay_Click(MainButton::Stop); }
void frmMain::Next() { cmdPlay_Click(MainButton::Next); }
void frmMain::Previous() { cmdPlay_Click(MainButton::Previous); }
void frmMain::Quit() { cmdPlay_Click(MainButton::Exit); }

IDesktopPlayer::State frmMain::PlaybackState() const {
  switch (m_audio.Library().ChannelIsActive(m_audio.CurrentStream)) {
    case AudioLibrary::Playing:
    case AudioLibrary::Stalled:
      return State::Playing;
    case AudioLibrary::Paused:
      return State::Paused;
    default:
      return State::Stopped;
  }
}

bool frmMain::SongOpen() const { return m_audio.CurrentStream != 0; }

void frmMain::FollowChanges(std::function<void()> changed, std::function<void()> jumped) {
  connect(this, &frmMain::PlayerChanged, this, std::move(changed));
  connect(this, &frmMain::PositionJumped, this, std::move(jumped));
}

void frmMain::FollowAnnouncements(std::function<void()> started) {
  connect(this, &frmMain::NotifySong, this, std::move(started));
}

void frmMain::SetVolumeLevel(int volume) { m_sliderVolH->SetValue(std::clamp(volume, 0, 10000)); }

double frmMain::TrackPosition() const {
  if (m_audio.CurrentStream == 0) return 0;
  return std::max(0.0, PlaybackClock::SeekValue(
                           m_playingCue, ModBass::PositionSeconds(m_audio.Library(), m_audio.CurrentStream),
                           m_audio.SegmentStart));
}

double frmMain::TrackLength() const { return m_audio.CurrentStream == 0 ? 0 : m_sliderH->MAX(); }

bool frmMain::WindowKey(QWidget* receiver, QKeyEvent* e) {
  // Only the first delivery of a key counts (the filter sees each step of its way up to the
  // parents), and never a key meant for a menu or a dialog.
  QWidget* focus = QApplication::focusWidget();
  if (receiver->window() != this || receiver != (focus ? focus : this) || e->isAutoRepeat()) return false;
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
  if (m_keys && m_keys->Key(focus, e)) return true;
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  // The row menu from the keyboard, wherever the focus is; the list opens it itself.
  if (e->key() == Qt::Key_Menu || (e->key() == Qt::Key_F10 && mods == Qt::ShiftModifier)) {
    frmPlayList* page = ActivePage();
    if (!page || focus == m_txtEdit->Edit() || focus == page->ListWindow()) return false;
    page->ShowRowMenu(true);
    return true;
  }
  // In the edit boxes the songs' keys are the ones a text has no use for: the media keys and
  // Ctrl+Left/Right (a text still moves its cursor with a plain Left/Right).
  const bool editing = focus == m_txtSearch->Edit() || focus == m_txtEdit->Edit();
  const bool songKey =
      (mods == Qt::ControlModifier && (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right)) ||
      (e->key() >= Qt::Key_MediaPlay && e->key() <= Qt::Key_MediaNext) || e->key() == Qt::Key_MediaPause ||
      e->key() == Qt::Key_MediaTogglePlayPause;
  if (editing && !songKey) return false;
  const bool playing = m_audio.Library().ChannelIsActive(m_audio.CurrentStream) == AudioLibrary::Playing;
  switch (e->key()) {
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaTogglePlayPause:
      cmdPlay_Click(playing ? 1 : 0);
      return true;
    case Qt::Key_Space:
      if (mods != Qt::NoModifier) return false;
      cmdPlay_Click(playing ? 1 : 0);
      return true;
    case Qt::Key_MediaPause:
      cmdPlay_Click(MainButton::Pause);
      return true;
    case Qt::Key_MediaStop:
      cmdPlay_Click(MainButton::Stop);
      return true;
    case Qt::Key_MediaPrevious:
      cmdPlay_Click(MainButton::Previous);
      return true;
    case Qt::Key_MediaNext:
      cmdPlay_Click(MainButton::Next);
      return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
      if (mods != Qt::ControlModifier) return false;
      cmdPlay_Click(e->key() == Qt::Key_Left ? 3 : 4);
      return true;
    case Qt::Key_F:
      if (mods != Qt::ControlModifier) return false;
      m_txtSearch->Edit()->setFocus(Qt::ShortcutFocusReason);  // from the keyboard: marked
      return true;
    case Qt::Key_L:
      if (mods != Qt::ControlModifier) return false;
      ToggleDesktopLyrics();
      return true;
    default:
      return false;
  }
}
