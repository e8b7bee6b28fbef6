#pragma once
// Finding a menu entry and answering the player's menus, for tests.

#include <QAction>
#include <QMenu>

#include "controls/ModMenu.h"

// The identifier of the entry with this text, in the menu or one of its submenus; 0 when absent.
inline int IdOf(QMenu* m, const QString& text) {
  for (int i = 0; i < m->actions().size(); ++i) {
    QAction* a = m->actions()[i];
    if (a->text() == text) return ModMenu::ItemId(m, i);
    if (a->menu())
      if (int id = IdOf(a->menu(), text)) return id;
  }
  return 0;
}

// A menu answer that puts the pointer over the entry of this identifier and then dismisses the menu.
inline ModMenu::ShowHook HoverThenDismiss(int id) {
  return [id](QMenu* m) {
    for (QAction* a : m->actions())
      if (a->data().toInt() == id) a->hover();
    return 0;
  };
}
