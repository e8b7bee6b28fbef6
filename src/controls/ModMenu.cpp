#include "controls/ModMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <algorithm>
#include <memory>

#include "controls/ModTheme.h"

namespace ModMenu {

namespace {

std::unique_ptr<QMenu> g_menu;
QPointer<QMenu> g_submenu;  // a child of g_menu, destroyed with it
ShowHook g_hook;

void AddTo(QMenu* menu, const QString& text, int flags, int itemId) {
  if (!menu) return;
  if (flags & MF_SEPARATOR) {
    menu->addSeparator();
    return;
  }
  QAction* a = menu->addAction(text);
  a->setData(itemId);
  if (flags & MF_CHECKED) {
    a->setCheckable(true);
    a->setChecked(true);
  }
  if (flags & (MF_GRAYED | MF_DISABLED)) a->setEnabled(false);
}

}  // namespace

void MenuCreate() {
  g_menu = std::make_unique<QMenu>();
  ModTheme::StyleMenu(g_menu.get());
  g_submenu = nullptr;
}

void MenuAdd(const QString& text, int flags, int itemId) {
  if (!g_menu) MenuCreate();
  AddTo(g_menu.get(), text, flags, itemId);
}

void MenuAdd(const QString& text, int flags, int itemId, const QKeySequence& shortcut) {
  MenuAdd(text, flags, itemId);
  QAction* a = g_menu->actions().isEmpty() ? nullptr : g_menu->actions().last();
  if (!a || (flags & MF_SEPARATOR)) return;
  a->setShortcut(shortcut);
  a->setShortcutVisibleInContextMenu(true);
}

void MenuAddSubmenu(const QString& text) {
  if (!g_menu) MenuCreate();
  g_submenu = g_menu->addMenu(text);
  g_submenu->menuAction()->setData(0);
}

void MenuAddToSubmenu(const QString& text, int flags, int itemId) {
  AddTo(g_submenu.data(), text, flags, itemId);
}

void MenuCheckRadio(int first, int last, int entry, int inSubmenu) {
  QMenu* menu = inSubmenu == 1 ? g_submenu.data() : g_menu.get();
  if (!menu) return;
  const QList<QAction*> actions = menu->actions();
  // One exclusive group over the range, so the style draws round radio indicators.
  auto* group = new QActionGroup(menu);
  group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (int i = std::max(first, 0); i <= last && i < actions.size(); ++i) {
    QAction* a = actions[i];
    if (a->isSeparator() || a->menu()) continue;
    a->setCheckable(true);
    group->addAction(a);
    a->setChecked(i == entry - 1);
  }
}

int MenuShow(QWidget* owner) { return MenuShowAt(owner, QCursor::pos()); }

int MenuShowAt(QWidget* owner, const QPoint& globalPos) {
  if (!g_menu) return 0;
  if (g_hook) return g_hook(g_menu.get());
  if (owner) g_menu->setParent(owner, g_menu->windowFlags());
  QAction* chosen = g_menu->exec(globalPos);
  if (!chosen) return 0;
  return chosen->data().toInt();
}

void MenuDestroy() {
  g_submenu = nullptr;
  g_menu.reset();
}

QMenu* CurrentMenu() { return g_menu.get(); }
QMenu* CurrentSubmenu() { return g_submenu.data(); }

void SetShowHook(ShowHook hook) { g_hook = std::move(hook); }

int ItemId(QMenu* menu, int position) {
  if (!menu) return 0;
  const QList<QAction*> actions = menu->actions();
  if (position < 0 || position >= actions.size()) return 0;
  QAction* a = actions[position];
  if (a->isSeparator() || a->menu()) return 0;
  return a->data().toInt();
}

}  // namespace ModMenu
