#include "controls/DesktopLyricsPlace.h"

#include <QStringList>
#include <algorithm>

QString DesktopLyricsPlace::Format() const {
  return QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8")
      .arg(rect.x())
      .arg(rect.y())
      .arg(rect.width())
      .arg(rect.height())
      .arg(locked ? 1 : 0)
      .arg(fontSize)
      .arg(preset)
      .arg(lines);
}

DesktopLyricsPlace DesktopLyricsPlace::Parse(const QString& text) {
  DesktopLyricsPlace p;
  const QStringList f = text.split(u',');
  if (f.size() != 8) return p;
  int v[8];
  for (int i = 0; i < 8; ++i) {
    bool ok = false;
    v[i] = f[i].trimmed().toInt(&ok);
    if (!ok) return DesktopLyricsPlace();
  }
  if (v[2] >= kMinWidth && v[3] >= kMinHeight && v[2] <= 100000 && v[3] <= 100000)
    p.rect = QRect(v[0], v[1], v[2], v[3]);
  p.locked = v[4] == 1;
  p.fontSize = std::clamp(v[5], kMinFontSize, kMaxFontSize);
  p.preset = std::clamp(v[6], 0, 2);
  p.lines = v[7] == 1 ? 1 : 2;
  return p;
}

QString DesktopLyricsPlace::LayoutKey(const QList<QRect>& screens) {
  QStringList parts;
  for (const QRect& r : screens)
    parts << QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
  parts.sort();
  return QStringLiteral("Place_") + parts.join(u'_');
}

QRect DesktopLyricsPlace::Default(const QSize& size, const QRect& screen) {
  const QSize s = size.boundedTo(screen.size());
  return QRect(screen.x() + (screen.width() - s.width()) / 2,
               screen.y() + screen.height() - s.height() - screen.height() / 10, s.width(), s.height());
}

QRect DesktopLyricsPlace::KeptOnScreen(const QRect& rect, const QList<QRect>& screens) {
  if (screens.isEmpty()) return rect;
  for (const QRect& s : screens) {
    const QRect common = s.intersected(rect);
    if (common.width() >= std::min(kVisibleMargin, rect.width()) &&
        common.height() >= std::min(kVisibleMargin, rect.height()))
      return rect;
  }
  return Default(rect.size(), screens.first());
}
