#include "controls/AccessibleTab.h"

#include <QTimer>
#include <QWidget>

#include "controls/AccessibleFactory.h"
#include "controls/ITabStripAccess.h"

AccessibleTab::AccessibleTab(QWidget* strip, int index) : m_strip(strip), m_index(index) {}

ITabStripAccess* AccessibleTab::Strip() const {
  return m_strip ? dynamic_cast<ITabStripAccess*>(AccessibleFactory::OwnerOf(m_strip)) : nullptr;
}

bool AccessibleTab::isValid() const { return Strip() && m_index < Strip()->TabCount(); }

QWindow* AccessibleTab::window() const { return m_strip ? m_strip->window()->windowHandle() : nullptr; }

QAccessibleInterface* AccessibleTab::parent() const {
  return m_strip ? QAccessible::queryAccessibleInterface(m_strip) : nullptr;
}

QString AccessibleTab::text(QAccessible::Text t) const {
  if (t != QAccessible::Name || !isValid()) return QString();
  return Strip()->TabName(m_index);
}

QRect AccessibleTab::rect() const {
  if (!isValid()) return QRect();
  const QRect r = Strip()->TabRect(m_index);
  return QRect(m_strip->mapToGlobal(r.topLeft()), r.size());
}

QAccessible::State AccessibleTab::state() const {
  QAccessible::State s;
  if (!isValid()) {
    s.invalid = true;
    return s;
  }
  s.selectable = true;
  s.focusable = true;
  const bool current = Strip()->CurrentTab() == m_index;
  s.selected = current;
  s.focused = current && m_strip->hasFocus();
  s.invisible = !m_strip->isVisible();
  return s;
}

void* AccessibleTab::interface_cast(QAccessible::InterfaceType t) {
  return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList AccessibleTab::actionNames() const { return {pressAction()}; }

void AccessibleTab::doAction(const QString& actionName) {
  if (actionName != pressAction() || !isValid()) return;
  QTimer::singleShot(0, m_strip, [strip = m_strip, index = m_index] {
    if (!strip) return;
    if (auto* s = dynamic_cast<ITabStripAccess*>(AccessibleFactory::OwnerOf(strip));
        s && index < s->TabCount())
      s->ChooseTab(index);
  });
}
