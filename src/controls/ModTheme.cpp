#include "controls/ModTheme.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QMenu>
#include <QPalette>
#include <QWidget>
#include <cmath>
#include <cstdlib>

#include "controls/PictureBox.h"

namespace ModTheme {

MemoryDC::MemoryDC(int width, int height) : m_image(width, height, QImage::Format_RGB32) {
  m_image.fill(Qt::black);
  m_dc.begin(&m_image);
}

MemoryDC::~MemoryDC() {
  if (m_dc.isActive()) m_dc.end();
}

void MemoryDC::Flush() {
  // Reopening keeps the painter's state the caller set.
  if (!m_dc.isActive()) return;
  const QFont font = m_dc.font();
  const QPen pen = m_dc.pen();
  const QBrush brush = m_dc.brush();
  m_dc.end();
  m_dc.begin(&m_image);
  m_dc.setFont(font);
  m_dc.setPen(pen);
  m_dc.setBrush(brush);
}

std::unique_ptr<MemoryDC> CreateMemoryDC(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  auto dc = std::make_unique<MemoryDC>(width, height);
  if (dc->Image().isNull() || !dc->Dc().isActive()) return nullptr;
  return dc;
}

QFont MakeFont(const QString& face, int height, bool bold) {
  // The system's positive height is the cell height; Qt's pixel size is the em. Find, once per
  // face and height, the largest pixel size whose cell still fits.
  static QHash<QString, int> cache;
  const QString key = face + QLatin1Char('/') + QString::number(height) + QLatin1String(bold ? "b" : "");
  QFont font(face);
  font.setStyleStrategy(QFont::PreferQuality);
  font.setWeight(bold ? QFont::Bold : QFont::Normal);
  font.setItalic(false);
  font.setUnderline(false);
  font.setStrikeOut(false);
  if (height <= 0) height = 13;
  auto it = cache.constFind(key);
  if (it != cache.constEnd()) {
    font.setPixelSize(*it);
    return font;
  }
  int px = height;
  for (; px > 1; --px) {
    font.setPixelSize(px);
    if (QFontMetrics(font).height() <= height) break;
  }
  font.setPixelSize(px);
  cache.insert(key, px);
  return font;
}

QFont SelectNewFont(QPainter& dc, const QString& face, int height) {
  QFont font = MakeFont(face, height);
  dc.setFont(font);
  return font;
}

void SetWindowFont(QWidget* window, const QString& face, int height) {
  if (window) window->setFont(MakeFont(face, height));
}

QFont InterfaceFont() { return MakeFont(QStringLiteral("Tahoma"), MenuFontHeight); }

void StyleMenu(QMenu* menu) {
  if (!menu) return;
  // A style sheet reaches the submenus too (they are the menu's children), including those that
  // other parts add to it later; a palette or a font would stop at the first child window.
  const QFont f = InterfaceFont();
  auto c = [](std::uint32_t bgr) { return BgrColour(bgr).name(); };
  menu->setStyleSheet(
      QStringLiteral("QMenu { background-color: %1; color: %2; border: 1px solid %3;"
                     " font-family: \"%4\"; font-size: %5px; padding: 2px; }"
                     "QMenu::item { background-color: transparent; padding: 4px 24px; }"
                     "QMenu::item:selected { background-color: %6; color: %7; }"
                     "QMenu::item:disabled { color: %8; }"
                     "QMenu::separator { height: 1px; background-color: %3; margin: 3px 6px; }")
          .arg(c(ListBack), c(RowText), c(FrameLine), f.family())
          .arg(f.pixelSize())
          .arg(c(HoverBack), c(HoverText), c(DimText)));
}

int DrawTextW(QPainter& dc, const QString& text, const QRect& box, unsigned flags) {
  const QFontMetrics fm(dc.font());
  const bool single = flags & TextFlags::SingleLine;
  int align = Qt::TextDontClip * ((flags & TextFlags::NoClip) != 0);
  if (flags & TextFlags::Center)
    align |= Qt::AlignHCenter;
  else if (flags & TextFlags::Right)
    align |= Qt::AlignRight;
  else
    align |= Qt::AlignLeft;
  int textHeight = fm.height();
  int offset = 0;
  if (single) {
    align |= Qt::TextSingleLine;
    if (flags & TextFlags::VCenter) {
      align |= Qt::AlignVCenter;
      offset = (box.height() - textHeight) / 2;
    } else if (flags & TextFlags::Bottom) {
      align |= Qt::AlignBottom;
      offset = box.height() - textHeight;
    } else {
      align |= Qt::AlignTop;
    }
  } else {
    align |= Qt::AlignTop;
    textHeight = fm.boundingRect(QRect(0, 0, qMax(1, box.width()), 1 << 20), align, text).height();
  }
  QString shown = text;
  if ((flags & TextFlags::EndEllipsis) && single) shown = fm.elidedText(text, Qt::ElideRight, box.width());
  if ((flags & TextFlags::CalcRect) || shown.isEmpty()) return offset + textHeight;
  if (!single || !(flags & (TextFlags::VCenter | TextFlags::Bottom))) {
    dc.drawText(box, align, shown);
  } else {
    // Qt centres an odd leftover with the extra pixel above the text; the system puts it below
    // (its offset is truncated), and the height returned must describe what was drawn.
    const QRect line(box.x(), box.y() + offset, box.width(), textHeight);
    const bool clip = !(flags & TextFlags::NoClip) && (offset < 0 || offset + textHeight > box.height() ||
                                                       fm.horizontalAdvance(shown) > box.width());
    if (clip) {
      dc.save();
      dc.setClipRect(box, Qt::IntersectClip);
    }
    dc.drawText(line, (align & ~(Qt::AlignVCenter | Qt::AlignBottom)) | Qt::AlignTop | Qt::TextDontClip,
                shown);
    if (clip) dc.restore();
  }
  return offset + textHeight;
}

int DrawTextInBox(QPainter& dc, const QString& text, int x, int y, int width, int height, unsigned flags) {
  return DrawTextW(dc, text, QRect(x, y, width, height),
                   flags | TextFlags::SingleLine | TextFlags::VCenter | TextFlags::EndEllipsis);
}

std::uint32_t TranslateColour(std::uint32_t colour) {
  if ((colour & 0xFF000000u) != 0x80000000u) return colour & 0xFFFFFFu;
  const QPalette pal = QGuiApplication::palette();
  QPalette::ColorRole role = QPalette::Window;
  switch (colour & 0xFFu) {
    case 5:
      role = QPalette::Base;
      break;  // window
    case 8:
      role = QPalette::Text;
      break;  // window text
    case 13:
      role = QPalette::Highlight;
      break;  // highlight
    case 14:
      role = QPalette::HighlightedText;
      break;  // highlight text
    case 17:
      return BgrOf(pal.color(QPalette::Disabled, QPalette::Text));  // grey text
    case 18:
      role = QPalette::ButtonText;
      break;  // button text
    case 20:
      role = QPalette::Light;
      break;  // 3D highlight
    case 16:
      role = QPalette::Mid;
      break;  // 3D shadow
    case 15:
      role = QPalette::Button;
      break;  // button face
    default:
      break;
  }
  return BgrOf(pal.color(QPalette::Active, role));
}

std::uint32_t BlendColour(std::uint32_t a, std::uint32_t b, int w) {
  a = TranslateColour(a);
  b = TranslateColour(b);
  w = qBound(0, w, 255);
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    const double v = std::nearbyint((cb * (255.0 - w) + ca * static_cast<double>(w)) / 255.0);
    out |= static_cast<std::uint32_t>(qBound(0, static_cast<int>(v), 255)) << shift;
  }
  return out;
}

void FillRectBlended(QPainter& dc, int x, int y, int width, int height, std::uint32_t colour, int weight) {
  if (width <= 0 || height <= 0) return;
  const QColor edge = BgrColour(TranslateColour(colour));
  dc.fillRect(QRect(x, y, width, height), edge);
  if (width > 2 && height > 2)
    dc.fillRect(QRect(x + 1, y + 1, width - 2, height - 2), BgrColour(BlendColour(colour, 0xFFFFFF, weight)));
}

void DrawThickLine(QPainter& dc, int x1, int y, int x2, std::uint32_t colour) {
  const int left = qMin(x1, x2), right = qMax(x1, x2);
  if (right == left) return;
  dc.fillRect(QRect(left, y - 1, right - left, 2), BgrColour(TranslateColour(colour)));
}

void DrawSizeGrip(PictureBox& box) {
  box.Cls();
  const int w = box.ScaleWidth(), h = box.ScaleHeight();
  for (int c = 0; c < 3; ++c) {
    const int x = (w - 11) + 4 * c;
    if (x > w) break;
    for (int r = 0; r < 3; ++r) {
      const int y = (h - 11) + 4 * r;
      if (y > h) break;
      if (c + r < 2) continue;
      box.FillBox(x + 1, y + 1, x + 2, y + 2, ModTheme::kFrame);
      box.FillBox(x, y, x + 1, y + 1, ModTheme::kFrame);
    }
  }
}

int TwipsToPixels(double twips, double dpi) {
  return static_cast<int>(std::lround(twips * (dpi > 0 ? dpi : 96.0) / 1440.0));
}

void LineTo(QPainter& dc, int x1, int y1, int x2, int y2, const QColor& colour) {
  if (y1 == y2) {
    if (x1 == x2) return;
    const int left = x1 < x2 ? x1 : x2 + 1;
    dc.fillRect(QRect(left, y1, std::abs(x2 - x1), 1), colour);
    return;
  }
  if (x1 == x2) {
    const int top = y1 < y2 ? y1 : y2 + 1;
    dc.fillRect(QRect(x1, top, 1, std::abs(y2 - y1)), colour);
    return;
  }
  // Bresenham, stopping before the last point
  const QPen old = dc.pen();
  dc.setPen(colour);
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy, x = x1, y = y1;
  while (x != x2 || y != y2) {
    dc.drawPoint(x, y);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  dc.setPen(old);
}

}  // namespace ModTheme
