#include "controls/AccessibleTabStrip.h"

#include <QWidget>

#include "controls/AccessibleFactory.h"
#include "controls/AccessibleTab.h"
#include "controls/ITabStripAccess.h"

AccessibleTabStrip::AccessibleTabStrip(QWidget* widget)
    : QAccessibleWidget(widget, QAccessible::PageTabList) {}

ITabStripAccess* AccessibleTabStrip::Strip() const {
  return dynamic_cast<ITabStripAccess*>(AccessibleFactory::OwnerOf(widget()));
}

int AccessibleTabStrip::childCount() const { return Strip() ? Strip()->TabCount() : 0; }

QAccessibleInterface* AccessibleTabStrip::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return m_tabs.At(index, [this, index] { return new AccessibleTab(widget(), index); });
}

int AccessibleTabStrip::indexOfChild(const QAccessibleInterface* child) const {
  const auto* tab = dynamic_cast<const AccessibleTab*>(child);
  return tab && tab->isValid() ? tab->Index() : -1;
}

QAccessibleInterface* AccessibleTabStrip::childAt(int x, int y) const {
  for (int i = 0; i < childCount(); ++i)
    if (QAccessibleInterface* tab = child(i); tab && tab->rect().contains(x, y)) return tab;
  return nullptr;
}

QAccessibleInterface* AccessibleTabStrip::focusChild() const {
  if (!widget()->hasFocus() || !Strip()) return nullptr;
  return child(Strip()->CurrentTab());
}

QString AccessibleTabStrip::text(QAccessible::Text t) const {
  if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return widget()->toolTip();
  return QAccessibleWidget::text(t);
}
