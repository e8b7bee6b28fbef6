#include "app/MainLayout.h"

#include <QSizeF>
#include <QString>
#include <algorithm>
#include <cmath>

#include "platform/ModSetting.h"

namespace MainLayout {

QRectF DesignButton(int index) {
  if (index >= 8) return QRectF(0, 4, 20, 15);
  if (index == 5) return QRectF(0, 0, 61, 22);
  return QRectF(0, 0, 45, 22);
}

Areas DesignAreas() {
  Areas a;
  for (int i = 0; i < 12; ++i) a.cmdPlay[i] = DesignButton(i);
  return a;
}

void Layout(Areas& a, double W, double H) {
  auto& b = a.cmdPlay;
  // 1..3: title strip and song area
  a.picMain = QRectF(10, 3, W - 5 * b[8].width() - 1, 22);
  a.Shape2 = QRectF(10, a.picMain.bottom() + 3, W - 20, a.Shape2.height());
  a.picSong = QRectF(a.Shape2.left() + 2, a.Shape2.top() + 2, a.Shape2.width() - 4, a.Shape2.height() - 4);
  // 4..6: tab strip under the seek bar of the previous pass, then the list frame
  a.picTabs = QRectF(10, a.picSliderH.bottom() + 4, W - 20, 25);
  const double oldShape3Top = a.Shape3.top();
  a.Shape3 = QRectF(10, a.picTabs.bottom() + 2, W - 20, H - b[0].height() - oldShape3Top - 10);
  a.picPlayList =
      QRectF(a.Shape3.left() + 2, a.Shape3.top() + 2, a.Shape3.width() - 4, a.Shape3.height() - 4);
  // 7, 8: seek and volume bars
  a.picSliderH = QRectF(10, a.Shape2.bottom() + 5, W - 20 - a.picSliderVolH.width() - 5, 15);
  a.picSliderVolH = QRectF(a.picSliderH.right() + 5, a.picSliderH.top(), a.picSliderVolH.width(), 15);
  // 9..12: window buttons
  b[10].moveTo(W - b[10].width() - 2, 4);
  b[9].moveTo(W - 2 * b[9].width() - 3, 4);
  b[8].moveTo(W - 3 * b[8].width() - 4, 4);
  b[11] = QRectF(W - 4 * b[8].width() - 5, 4, b[8].width(), b[11].height());
  // 13..17: transport buttons from the right
  b[7] = QRectF(W - b[6].width() - 10, H - b[7].height() - 5, b[6].width(), b[7].height());
  const double top = b[7].top();
  b[6].moveTo(b[7].left() - b[6].width() - 1, top);
  b[5].moveTo(b[6].left() - b[5].width() - 1, top);
  for (int i = 4; i >= 1; --i) b[i].moveTo(b[i + 1].left() - b[i].width() - 1, top);
  b[0].moveTo(b[1].left(), top);
  // 18..20: search box and size grip
  a.Shape1 = QRectF(10, b[1].top(), W - 7.95 * b[1].width(), 22);
  a.picSearch = QRectF(a.Shape1.left() + 2, a.Shape1.top() + 4, a.Shape1.width() - 4, 14);
  a.picBarSize.moveTo(W - a.picBarSize.width(), H - a.picBarSize.height());
}

QRectF RestorePlacement(const QRectF& current, double screenW, double screenH, const PlacementIni& ini,
                        const QSizeF& minimum) {
  QRectF r = current;
  const int w = ModSetting::LeadingInt(ini.width.isNull() ? QStringLiteral("3500") : ini.width);
  const int h = ModSetting::LeadingInt(ini.height.isNull() ? QStringLiteral("3500") : ini.height);
  if (w > 0) r.setWidth(w);
  if (h > 0) r.setHeight(h);
  if (minimum.isValid()) r.setSize(r.size().expandedTo(minimum));
  // Top and left are taken as read, not rounded.
  double top = ModSetting::LeadingNumber(ini.top.isNull() ? QStringLiteral("100") : ini.top);
  double left = ModSetting::LeadingNumber(ini.left.isNull() ? QStringLiteral("100") : ini.left);
  if (top < 0 || top > screenH - 1000) top = (screenH - r.height()) / 2;
  if (left < 0 || left > screenW - 1000) left = (screenW - r.width()) / 2;
  r.moveTo(left, top);
  return r;
}

QRect FitToArea(const QRect& window, const QRect& area) {
  QRect r = window;
  if (area.isEmpty() || (r.width() <= area.width() && r.height() <= area.height())) return r;
  // Shrunk even below the minimum size when the screen itself is smaller than that.
  r.setSize(r.size().boundedTo(area.size()));
  r.moveLeft(std::clamp(r.left(), area.left(), area.right() + 1 - r.width()));
  r.moveTop(std::clamp(r.top(), area.top(), area.bottom() + 1 - r.height()));
  return r;
}

int MinimumPixels(double twips, double twipsPerPixel) {
  // The small allowance keeps 8500 / 10 at 850 despite rounding in the division.
  return int(std::ceil(twips / twipsPerPixel - 1e-9));
}

QSizeF EnforceMinimum(const QSizeF& s) {
  return QSizeF(s.width() < MinWidthTwips ? MinWidthTwips : s.width(),
                s.height() < MinHeightTwips ? MinHeightTwips : s.height());
}

}  // namespace MainLayout
