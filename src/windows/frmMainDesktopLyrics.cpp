// The main window's desktop lyrics: opening and closing them, what they show for the playing song,
// their menu, and their place per screen layout.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include "audio/AudioLibrary.h"
#include "audio/ModBass.h"
#include "controls/DesktopLyrics.h"
#include "controls/ModMenu.h"
#include "info/LyricFont.h"
#include "info/modLrc.h"
#include "windows/frmMain.h"

namespace {

const QString kSection = QStringLiteral("DesktopLyrics");

enum DesktopMenu {
  CmdLock = 1,
  CmdLarger,
  CmdSmaller,
  CmdThemeColours,
  CmdBlueColours,
  CmdGoldColours,
  CmdTwoLines,
  CmdClose,
};
constexpr int kFontStep = 4;

}  // namespace

QList<QRect> frmMain::ScreenAreas() const {
  QList<QRect> out;
  if (QScreen* primary = QGuiApplication::primaryScreen()) out << primary->availableGeometry();
  for (QScreen* s : QGuiApplication::screens())
    if (s != QGuiApplication::primaryScreen()) out << s->availableGeometry();
  return out;
}

void frmMain::CreateDesktopLyrics() {
  if (m_desktop) return;
  m_desktop = std::make_unique<DesktopLyrics>();
  m_desktop->menuRequested = [this](const QPoint& at) { ShowDesktopLyricsMenu(at); };
  m_desktop->placeChanged = [this] { SaveDesktopPlace(); };
  const QList<QRect> screens = ScreenAreas();
  m_desktopLayout = DesktopLyricsPlace::LayoutKey(screens);
  DesktopLyricsPlace place =
      DesktopLyricsPlace::Parse(m_settings.IniRead(kSection, m_desktopLayout, QString()));
  if (!place.rect.isValid() && !screens.isEmpty())
    place.rect = DesktopLyricsPlace::Default(m_desktop->size(), screens.first());
  place.rect = DesktopLyricsPlace::KeptOnScreen(place.rect, screens);
  m_desktop->ApplyPlace(place);
  auto follow = [this] { ScreensChanged(ScreenAreas()); };
  connect(qApp, &QGuiApplication::screenAdded, m_desktop.get(), follow);
  connect(qApp, &QGuiApplication::screenRemoved, m_desktop.get(), [this, follow](QScreen* gone) {
    m_desktop->ScreenRemoved(gone);
    // The screen is still listed while its removal is announced.
    QTimer::singleShot(0, m_desktop.get(), follow);
  });
  connect(qApp, &QGuiApplication::primaryScreenChanged, m_desktop.get(), follow);
  UpdateDesktopLyrics();
}

void frmMain::ToggleDesktopLyrics() {
  if (m_desktop) {
    SaveDesktopPlace();
    m_desktop.reset();
  } else {
    CreateDesktopLyrics();
  }
  m_settings.Set(&Settings::DesktopLyrics, m_desktop ? 1 : 0);
  ShowLyricsFrame();  // the line of the moment at once, paused too
}

void frmMain::SetDesktopLyricsLocked(bool locked) {
  if (!m_desktop) return;
  m_desktop->SetLocked(locked);
  SaveDesktopPlace();
}

void frmMain::OfferDesktopUnlockOnHover() {
  QMenu* menu = m_menu.CurrentMenu();
  if (!menu || !m_desktop || !m_desktop->Locked()) return;
  // The locked lyrics take no click: their menu entries bring up the control that does.
  for (QAction* a : menu->actions()) {
    const int id = a->data().toInt();
    if (id == MenuCommand::DesktopLyrics || id == MenuCommand::UnlockDesktopLyrics)
      connect(a, &QAction::hovered, m_desktop.get(), [this] { m_desktop->OfferUnlock(); });
  }
}

void frmMain::SaveDesktopPlace() {
  if (!m_desktop || m_desktopLayout.isEmpty()) return;
  m_settings.SetSectionValue(kSection, m_desktopLayout, m_desktop->Place().Format());
}

void frmMain::ScreensChanged(const QList<QRect>& screens) {
  if (!m_desktop || screens.isEmpty()) return;
  const QString layout = DesktopLyricsPlace::LayoutKey(screens);
  if (layout == m_desktopLayout) {
    m_desktop->setGeometry(DesktopLyricsPlace::KeptOnScreen(m_desktop->geometry(), screens));
    return;
  }
  // The place the user left for this layout, or the present one moved onto a screen that is there.
  DesktopLyricsPlace place = DesktopLyricsPlace::Parse(m_settings.IniRead(kSection, layout, QString()));
  if (!place.rect.isValid()) {
    place = m_desktop->Place();
    place.rect = DesktopLyricsPlace::KeptOnScreen(place.rect, screens);
  }
  m_desktopLayout = layout;
  m_desktop->ApplyPlace(place);
}

void frmMain::UpdateDesktopLyrics(const modLrc::LrcFrame* frame) {
  if (!m_desktop) return;
  if (m_audio.Library().ChannelIsActive(m_audio.CurrentStream) == AudioLibrary::Stopped) {
    m_desktop->hide();
    return;
  }
  if (!m_lrc.LrcLoaded || m_lrc.LrcPlain || m_playingCue) {
    m_desktop->ShowSongText(NowTitle.isEmpty() ? NowFullTitle : NowTitle, NowArtist);
  } else {
    // Before the first line the first one waits, not yet swept.
    const int c = frame ? frame->current : std::max(0, m_lrc.LrcCurrent);
    if (c >= m_lrc.LrcCount) {
      m_desktop->ShowLine(QString(), 0, QString(), false);
    } else {
      const modLrc::LrcLine& line = m_lrc.LrcLines[size_t(c)];
      if (m_sweepLine != &line) {
        static const QFontMetricsF lyricMetrics(modLrc::LyricFont());
        m_sweepLine = &line;
        m_sweepLineWidth = lyricMetrics.horizontalAdvance(line.LyricText);
      }
      const double sweep = frame ? m_lrc.SweepFraction(*frame, m_picSong->width(), m_sweepLineWidth) : 0.0;
      const bool translated = m_settings.ShowTranslation == 1 && !line.Translations.isEmpty();
      const QString second = translated               ? line.Translations.first()
                             : c + 1 < m_lrc.LrcCount ? m_lrc.LrcLines[size_t(c) + 1].LyricText
                                                      : QString();
      m_desktop->ShowLine(line.LyricText, sweep, second, translated);
    }
  }
  if (!m_desktop->isVisible()) m_desktop->show();
}

void frmMain::ShowDesktopLyricsMenu(const QPoint& globalPos) {
  if (!m_desktop) return;
  const DesktopLyricsPlace p = m_desktop->Place();
  m_menu.MenuCreate();
  m_menu.MenuAdd(QCoreApplication::translate("frmMain", "鎖定桌面歌詞"), p.locked ? ModMenu::MF_CHECKED : 0,
                 CmdLock);
  m_menu.MenuAdd(QCoreApplication::translate("frmMain", "字型放大"),
                 p.fontSize >= DesktopLyricsPlace::kMaxFontSize ? ModMenu::MF_GRAYED : 0, CmdLarger);
  m_menu.MenuAdd(QCoreApplication::translate("frmMain", "字型縮小"),
                 p.fontSize <= DesktopLyricsPlace::kMinFontSize ? ModMenu::MF_GRAYED : 0, CmdSmaller);
  m_menu.MenuAddSubmenu(QCoreApplication::translate("frmMain", "配色"));
  m_menu.MenuAddToSubmenu(QCoreApplication::translate("frmMain", "主題配色"), 0, CmdThemeColours);
  m_menu.MenuAddToSubmenu(QCoreApplication::translate("frmMain", "藍白"), 0, CmdBlueColours);
  m_menu.MenuAddToSubmenu(QCoreApplication::translate("frmMain", "金黃"), 0, CmdGoldColours);
  m_menu.MenuCheckRadio(0, 2, p.preset + 1, 1);
  m_menu.MenuAdd(QCoreApplication::translate("frmMain", "雙行顯示"), p.lines == 2 ? ModMenu::MF_CHECKED : 0,
                 CmdTwoLines);
  m_menu.MenuAdd(QString(), ModMenu::MF_SEPARATOR, 0);
  m_menu.MenuAdd(QCoreApplication::translate("frmMain", "關閉桌面歌詞"), 0, CmdClose);
  const int id = m_menu.MenuShowAt(m_desktop.get(), globalPos);
  m_menu.MenuDestroy();
  switch (id) {
    case CmdLock:
      SetDesktopLyricsLocked(!p.locked);
      // Just locked: where it is unlocked again, for a moment.
      if (m_desktop->Locked()) m_desktop->OfferUnlock();
      return;
    case CmdLarger:
    case CmdSmaller:
      m_desktop->SetFontSize(p.fontSize + (id == CmdLarger ? kFontStep : -kFontStep));
      break;
    case CmdThemeColours:
    case CmdBlueColours:
    case CmdGoldColours:
      m_desktop->SetPreset(id - CmdThemeColours);
      break;
    case CmdTwoLines:
      m_desktop->SetLines(p.lines == 2 ? 1 : 2);
      UpdateDesktopLyrics();
      break;
    case CmdClose:
      ToggleDesktopLyrics();
      return;
    default:
      return;
  }
  SaveDesktopPlace();
}
