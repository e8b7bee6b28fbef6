#pragma once
// Pop-up menus built on demand: one current menu and one current submenu at a time, each built,
// shown, acted on and destroyed inside one handler. MenuShow waits for the user's choice and
// hands back the chosen item's identifier, 0 when the menu was dismissed. The main window owns
// the one its menus and its pages' menus are built with.

#include <QPointer>
#include <functional>
#include <memory>

class QKeySequence;
class QMenu;
class QPoint;
class QWidget;
class QString;

class ModMenu {
 public:
  ModMenu();
  ~ModMenu();
  ModMenu(const ModMenu&) = delete;
  ModMenu& operator=(const ModMenu&) = delete;

  static constexpr int MF_STRING = 0;
  static constexpr int MF_GRAYED = 1;
  static constexpr int MF_DISABLED = 2;
  static constexpr int MF_CHECKED = 8;
  static constexpr int MF_POPUP = 0x10;
  static constexpr int MF_SEPARATOR = 0x800;

  // The menu comes in the theme's colours and font, its submenus too.
  void MenuCreate();
  void MenuAdd(const QString& text, int flags, int itemId);
  // An item that names its keyboard shortcut beside its text.
  void MenuAdd(const QString& text, int flags, int itemId, const QKeySequence& shortcut);
  void MenuAddSubmenu(const QString& text);
  void MenuAddToSubmenu(const QString& text, int flags, int itemId);
  // The radio mark on the item at position entry - 1 among positions first..last (from 0); an entry
  // outside that range clears every mark of the range.
  void MenuCheckRadio(int first, int last, int entry, int inSubmenu);
  int MenuShow(QWidget* owner);
  // The same at `globalPos` (a menu opened from the keyboard, at what it is about).
  int MenuShowAt(QWidget* owner, const QPoint& globalPos);
  void MenuDestroy();

  QMenu* CurrentMenu() const;
  QMenu* CurrentSubmenu() const;

  // Replaces the interactive wait of MenuShow (tests, scripted use): receives the built menu and
  // returns the identifier to act on. An empty function restores the interactive menu.
  using ShowHook = std::function<int(QMenu* menu)>;
  void SetShowHook(ShowHook hook) { m_hook = std::move(hook); }

  // Identifier of an item (0 for separators and submenu items); position from 0 among the menu's
  // actions, separators included.
  static int ItemId(QMenu* menu, int position);

 private:
  std::unique_ptr<QMenu> m_menu;
  QPointer<QMenu> m_submenu;  // a child of m_menu, destroyed with it
  ShowHook m_hook;
};
