#pragma once
// Finding a menu entry by its text, for tests that answer the player's menus.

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
