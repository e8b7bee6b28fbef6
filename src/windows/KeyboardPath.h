#pragma once
// The main window without a mouse: the order Tab and Shift+Tab go round (the tab strip, the list,
// the search box, the seek bar, the volume bar, the bottom buttons, the title buttons), the focus
// marks of the buttons and the search box, Enter and Space pressing the focused button, F2
// renaming the focused tab, the Menu key opening the tab strip's menu there, and F10 or Alt
// pressed and released alone opening the main menu. In the edit boxes F10 and Alt stay with the
// text, as every key but the song keys does; Tab and Esc take the focus out.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <vector>

class FocusMark;
class QEvent;
class QKeyEvent;
class QWidget;
class frmMain;

class KeyboardPath : public QObject {
  Q_OBJECT

 public:
  explicit KeyboardPath(frmMain& window);

  // Tab's stops in order, whether or not they can take the focus now.
  std::vector<QWidget*> Stops() const;
  // From the focus to the next stop that can take it (the one before with `next` false); false
  // when the focus is outside the window, which leaves the move to the toolkit.
  bool Move(bool next);
  // A key press that reached the focus widget first; true when it was used here.
  bool Key(QWidget* focus, QKeyEvent* event);
  // Every event of the application, for Alt pressed and released alone.
  void Watch(QObject* watched, QEvent* event);
  bool ButtonMarked(int index) const;
  bool SearchMarked() const;
  // Where a menu opened now shows: at the pointer, or under the control that a key opened it
  // from.
  QPoint MenuPlace() const;
  // Presses button `index` as a click does, from the keyboard: a menu it opens shows at it.
  void Press(int index);

 signals:
  void SearchMarkChanged();

 private:
  bool Editing(QWidget* focus) const;
  void OpenMainMenu();

  frmMain& m_w;
  std::vector<FocusMark*> m_buttons;  // by button index
  FocusMark* m_search = nullptr;
  QPointer<QWidget> m_menuAnchor;  // the control a key opened the menu from
  bool m_renameFromStrip = false;  // F2 opened the rename box: Enter or Esc bring the focus back
  bool m_altAlone = false;         // Alt is held and no other key or button came since
  QPoint m_altPointer;
};
