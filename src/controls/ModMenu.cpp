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

namespace {

void AddTo(QMenu* menu, const QString& text, int flags, int itemId) {
  if (!menu) return;
  if (flags & ModMenu::MF_SEPARATOR) {
    menu->addSeparator();
    return;
  }
  QAction* a = menu->addAction(text);
  a->setData(itemId);
  if (flags & ModMenu::MF_CHECKED) {
    a->setCheckable(true);
    a->setChecked(true);
  }
  if (flags & (ModMenu::MF_GRAYED | ModMenu::MF_DISABLED)) a->setEnabled(false);
}

}  // namespace

ModMenu::ModMenu() = default;

ModMenu::~ModMenu() = default;

void ModMenu::MenuCreate() {
  m_menu = std::make_unique<QMenu>();
  ModTheme::StyleMenu(m_menu.get());
  m_submenu = nullptr;
}

void ModMenu::MenuAdd(const QString& text, int flags, int itemId) {
  if (!m_menu) MenuCreate();
  AddTo(m_menu.get(), text, flags, itemId);
}

void ModMenu::MenuAdd(const QString& text, int flags, int itemId, const QKeySequence& shortcut) {
  MenuAdd(text, flags, itemId);
  QAction* a = m_menu->actions().isEmpty() ? nullptr : m_menu->actions().last();
  if (!a || (flags & MF_SEPARATOR)) return;
  a->setShortcut(shortcut);
  a->setShortcutVisibleInContextMenu(true);
}

void ModMenu::MenuAddSubmenu(const QString& text) {
  if (!m_menu) MenuCreate();
  m_submenu = m_menu->addMenu(text);
  m_submenu->menuAction()->setData(0);
}

void ModMenu::MenuAddToSubmenu(const QString& text, int flags, int itemId) {
  AddTo(m_submenu.data(), text, flags, itemId);
}

void ModMenu::MenuCheckRadio(int first, int last, int entry, int inSubmenu) {
  QMenu* menu = inSubmenu == 1 ? m_submenu.data() : m_menu.get();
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

int ModMenu::MenuShow(QWidget* owner) { return MenuShowAt(owner, QCursor::pos()); }

int ModMenu::MenuShowAt(QWidget* owner, const QPoint& globalPos) {
  if (!m_menu) return 0;
  if (m_hook) return m_hook(m_menu.get());
  if (owner) m_menu->setParent(owner, m_menu->windowFlags());
  QAction* chosen = m_menu->exec(globalPos);
  if (!chosen) return 0;
  return chosen->data().toInt();
}

void ModMenu::MenuDestroy() {
  m_submenu = nullptr;
  m_menu.reset();
}

QMenu* ModMenu::CurrentMenu() const { return m_menu.get(); }
QMenu* ModMenu::CurrentSubmenu() const { return m_submenu.data(); }

int ModMenu::ItemId(QMenu* menu, int position) {
  if (!menu) return 0;
  const QList<QAction*> actions = menu->actions();
  if (position < 0 || position >= actions.size()) return 0;
  QAction* a = actions[position];
  if (a->isSeparator() || a->menu()) return 0;
  return a->data().toInt();
}
