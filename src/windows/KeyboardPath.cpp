#include "windows/KeyboardPath.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

#include "controls/FocusMark.h"
#include "controls/PictureBox.h"
#include "controls/clsListViewControl.h"
#include "controls/clsProgress.h"
#include "controls/clsTextEdit.h"
#include "windows/clsPlayList.h"
#include "windows/frmMain.h"
#include "windows/frmPlayList.h"

namespace {
// The title buttons as they stand from left to right: hide to the tray, minimise, maximise, exit.
constexpr int kTitleOrder[] = {11, 8, 9, 10};
constexpr int kMainMenuButton = 7;
}  // namespace

KeyboardPath::KeyboardPath(frmMain& window) : QObject(&window), m_w(window) {
  for (int i = 0; i < frmMain::kButtonCount; ++i) {
    m_buttons.push_back(new FocusMark(m_w.Button(i)));
    connect(m_buttons[i], &FocusMark::Changed, this, [this, i] { m_w.DrawButton(i, frmMain::Look::Normal); });
  }
  m_search = new FocusMark(m_w.SearchBox()->Edit());
  connect(m_search, &FocusMark::Changed, this, &KeyboardPath::SearchMarkChanged);
  // Runs after the window's own handling, which has closed the box.
  connect(m_w.RenameEdit(), &clsTextEdit::KeyDown, this, [this](int key, int) {
    if ((key != 0x0D && key != 0x1B) || !m_renameFromStrip) return;
    m_renameFromStrip = false;
    m_w.Tabs()->setFocus(Qt::TabFocusReason);
  });
  connect(m_w.PlayList(), &clsPlayList::DblClick, this, [this] { m_renameFromStrip = false; });
}

std::vector<QWidget*> KeyboardPath::Stops() const {
  frmPlayList* page = m_w.PlayList() ? m_w.PlayList()->Active() : nullptr;
  std::vector<QWidget*> stops = {m_w.Tabs(), page ? page->ListWindow() : nullptr, m_w.SearchBox()->Edit(),
                                 m_w.SeekBar()->hWnd(), m_w.VolumeBar()->hWnd()};
  for (int i = 0; i <= kMainMenuButton; ++i) stops.push_back(m_w.Button(i));
  for (int i : kTitleOrder) stops.push_back(m_w.Button(i));
  return stops;
}

bool KeyboardPath::Move(bool next) {
  const std::vector<QWidget*> stops = Stops();
  QWidget* focus = QApplication::focusWidget();
  if (!focus || focus->window() != &m_w) return false;
  const auto at = std::find(stops.begin(), stops.end(), focus);
  const int n = int(stops.size());
  // From a place that is no stop (the playlist area, the rename box) the round starts at its
  // beginning, or at its end going backwards.
  const int from = at != stops.end() ? int(at - stops.begin()) : next ? -1 : n;
  for (int step = 1; step <= n; ++step) {
    QWidget* w = stops[size_t(((from + (next ? step : -step)) % n + n) % n)];
    if (w && w != focus && w->isVisible() && w->isEnabled()) {
      w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return true;
    }
  }
  return at != stops.end();  // the only stop there is keeps the focus
}

bool KeyboardPath::Editing(QWidget* focus) const {
  return focus && (focus == m_w.SearchBox()->Edit() || focus == m_w.RenameEdit()->Edit());
}

bool KeyboardPath::ButtonMarked(int index) const {
  return index >= 0 && index < int(m_buttons.size()) && m_buttons[size_t(index)]->Shown();
}

bool KeyboardPath::SearchMarked() const { return m_search && m_search->Shown(); }

QPoint KeyboardPath::MenuPlace() const {
  if (!m_menuAnchor) return QCursor::pos();
  return m_menuAnchor->mapToGlobal(QPoint(0, m_menuAnchor->height()));
}

void KeyboardPath::Press(int index) {
  PictureBox* button = m_w.Button(index);
  m_menuAnchor = button;
  m_w.cmdPlay_Click(index);
  m_menuAnchor = nullptr;
  // The caption the press changed (the play mode) shows at once.
  if (index != 9) m_w.DrawButton(index, frmMain::Look::Normal);
  // Play and pause take each other's place: the focus goes along to the one that came.
  if (index == 0 || index == 1) {
    PictureBox* other = m_w.Button(1 - index);
    if (button->isHidden() && other->isVisible()) other->setFocus(Qt::TabFocusReason);
  }
}

void KeyboardPath::OpenMainMenu() {
  m_menuAnchor = m_w.Button(kMainMenuButton);
  m_w.ShowMainMenu();
  m_menuAnchor = nullptr;
}

bool KeyboardPath::Key(QWidget* focus, QKeyEvent* e) {
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  if (Editing(focus)) return false;
  for (int i = 0; i < frmMain::kButtonCount; ++i) {
    if (focus != m_w.Button(i)) continue;
    const bool press = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space;
    if (!press || mods != Qt::NoModifier) break;
    Press(i);
    return true;
  }
  clsPlayList* strip = m_w.PlayList();
  if (focus == m_w.Tabs() && strip) {
    if (e->key() == Qt::Key_F2 && mods == Qt::NoModifier) {
      m_w.BeginRename(strip->ActiveID());
      m_renameFromStrip = m_w.RenameIndex() >= 0;
      return true;
    }
    if (e->key() == Qt::Key_Menu || (e->key() == Qt::Key_F10 && mods == Qt::ShiftModifier)) {
      strip->ClickID = strip->ActiveID();
      m_menuAnchor = m_w.Tabs();
      m_w.ShowTabMenu();
      m_menuAnchor = nullptr;
      return true;
    }
  }
  if (e->key() == Qt::Key_F10 && mods == Qt::NoModifier) {
    OpenMainMenu();
    return true;
  }
  return false;
}

void KeyboardPath::Watch(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      QWidget* focus = QApplication::focusWidget();
      if (watched != (focus ? static_cast<QObject*>(focus) : &m_w)) return;  // its first delivery only
      if (key->isAutoRepeat()) return;
      m_altAlone = key->key() == Qt::Key_Alt && !Editing(focus) && focus && focus->window() == &m_w &&
                   !QApplication::activePopupWidget() && !QApplication::activeModalWidget();
      m_altPointer = QCursor::pos();
      return;
    }
    case QEvent::KeyRelease: {
      const auto* key = static_cast<QKeyEvent*>(event);
      QWidget* focus = QApplication::focusWidget();
      if (watched != (focus ? static_cast<QObject*>(focus) : &m_w) || key->isAutoRepeat()) return;
      if (key->key() != Qt::Key_Alt || !m_altAlone) return;
      m_altAlone = false;
      // A pointer that moved while Alt was held moved the window (a window manager's Alt+drag).
      if (QCursor::pos() == m_altPointer && !QApplication::activePopupWidget() &&
          !QApplication::activeModalWidget())
        OpenMainMenu();
      return;
    }
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::WindowDeactivate:
      m_altAlone = false;
      return;
    default:
      return;
  }
}
