#include "controls/LyricAnnouncer.h"

#include <QAccessible>
#include <QWidget>

#include "controls/AccessibleFactory.h"

LyricAnnouncer::LyricAnnouncer(QWidget* panel) : QObject(panel), m_panel(panel) {
  m_wait.setSingleShot(true);
  m_wait.setTimerType(Qt::PreciseTimer);  // a coarse timer may come up to 5 % early: sooner than the gap
  connect(&m_wait, &QTimer::timeout, this, &LyricAnnouncer::Announce);
  AccessibleFactory::Mark(panel, AccessibleFactory::Kind::Lyrics, this);
}

void LyricAnnouncer::SetLine(const QString& line) {
  m_line = line;
  if (line.isEmpty() || line == m_announced) {
    m_wait.stop();
    return;
  }
  const qint64 since = m_since.isValid() ? m_since.elapsed() : kMinimumGapMs;
  if (since >= kMinimumGapMs) {
    m_wait.stop();
    Announce();
  } else if (!m_wait.isActive()) {
    m_wait.start(int(kMinimumGapMs - since));
  }
}

void LyricAnnouncer::Announce() {
  if (m_line.isEmpty() || m_line == m_announced) return;
  m_announced = m_line;
  m_since.start();
  ++m_count;
  emit Announcing(m_announced);
  if (m_panel) {
    QAccessibleEvent event(m_panel, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
  }
}
