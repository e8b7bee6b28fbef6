#include "controls/DesktopLyrics.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>
#include <cmath>

#include "controls/DesktopLyricsUnlock.h"
#include "controls/ModTheme.h"
#include "controls/X11WindowHints.h"
#include "info/LyricFont.h"

namespace {
constexpr int kOutlinePx = 3;
constexpr double kTranslationScale = 0.7;
// A size the compositor gives while the user sizes the window is kept once it has held this long;
// the sizing is over then.
constexpr int kSizeSettledMs = 1000;

// Under Wayland a window never places itself: the compositor moves and sizes it for the user.
bool CompositorPlaces() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// The surface's input region: none when locked. The toolkit's Wayland client (6.4) leaves the
// region alone for Qt::WindowTransparentForInput, and takes an empty mask for no mask at all, so
// the region is a pixel outside the surface, which the compositor cuts away. Set anew each time,
// as a surface mapped again starts with the whole of it taking input.
void PassInput(QWindow* window, bool through) {
  if (!window) return;
  window->setMask(QRegion());
  if (through) window->setMask(QRegion(-1, -1, 1, 1));
}
}  // namespace

DesktopLyrics::Colours DesktopLyrics::ColoursOf(int preset) {
  switch (preset) {
    case BluePreset:
      return {QColor(235, 245, 255), QColor(40, 160, 255), QColor(10, 20, 40), QColor(170, 190, 210)};
    case GoldPreset:
      return {QColor(255, 255, 255), QColor(255, 196, 0), QColor(60, 30, 0), QColor(210, 200, 170)};
    default:
      return {QColor(255, 255, 255), QColor(255, 0, 0), QColor(0, 0, 0), QColor(170, 170, 170)};
  }
}

DesktopLyrics::DesktopLyrics(QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setMouseTracking(true);
  setWindowTitle(QCoreApplication::translate("DesktopLyrics", "桌面歌詞"));
  setMinimumSize(DesktopLyricsPlace::kMinWidth, DesktopLyricsPlace::kMinHeight);
  m_sweepCatchUp.setSingleShot(true);
  connect(&m_sweepCatchUp, &QTimer::timeout, this, [this] { MoveSweep(); });
  m_sizeSettled.setSingleShot(true);
  connect(&m_sizeSettled, &QTimer::timeout, this, [this] {
    m_systemSizing = false;
    if (placeChanged) placeChanged();
  });
  resize(ContentSize().expandedTo(QSize(640, 0)));
}

QFont DesktopLyrics::LineFont(int line) const {
  QFont f = modLrc::LyricFont();
  const bool small = line == 1 && m_secondIsTranslation;
  f.setPixelSize(std::max(6, int(std::lround(m_place.fontSize * (small ? kTranslationScale : 1.0)))));
  f.setBold(true);
  return f;
}

QSize DesktopLyrics::ContentSize() const {
  int h = 2 * kMargin;
  for (int i = 0; i < m_place.lines; ++i) h += QFontMetrics(LineFont(i)).height() + (i ? kMargin / 2 : 0);
  return QSize(DesktopLyricsPlace::kMinWidth, std::max(h, DesktopLyricsPlace::kMinHeight));
}

QRect DesktopLyrics::LineRect(int line) const { return line >= 0 && line < 2 ? m_lineRect[line] : QRect(); }

void DesktopLyrics::Relayout() {
  int top = kMargin;
  for (int i = 0; i < 2; ++i) {
    const QString& text = i == 0 ? m_line : m_second;
    const QFontMetricsF m(LineFont(i));
    const int h = int(std::ceil(m.height()));
    m_lineRect[i] = i < m_place.lines ? QRect(0, top - kOutlinePx, width(), h + 2 * kOutlinePx) : QRect();
    const double tw = m.horizontalAdvance(text);
    // A line wider than the window starts at its margin and is cut at the far edge. Whole pixels,
    // so that a line's drawing serves wherever it stands.
    const int x = std::max(kMargin, int(std::lround((width() - tw) / 2.0)));
    m_textBox[i] = QRectF(x, top, tw, h);
    m_layerAt[i] = QPoint(x - kOutlinePx, top - kOutlinePx);
    top += h + kMargin / 2;
  }
  m_sweepRight = SweepX(m_sweep);
  RenderLayers();
}

QImage DesktopLyrics::LayerOf(const QString& text, const QFont& font, const QColor& fill) {
  const Colours c = ColoursOf(m_place.preset);
  const qreal ratio = devicePixelRatioF();
  for (const CachedLayer& l : m_cache)
    if (l.text == text && l.pixelSize == font.pixelSize() && l.fill == fill.rgba() &&
        l.outline == c.outline.rgba() && l.ratio == ratio)
      return l.image;
  const QFontMetricsF m(font);
  const QSizeF size(m.horizontalAdvance(text) + 2 * kOutlinePx, m.height() + 2 * kOutlinePx);
  QImage img((size * ratio).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(ratio);
  img.fill(Qt::transparent);
  // The outline is the text itself drawn around its place: glyphs come from the font's cache,
  // where stroking the outline of every glyph costs far more.
  QPainter p(&img);
  p.setFont(font);
  const QPointF at(kOutlinePx, kOutlinePx + m.ascent());
  constexpr double r = kOutlinePx - 1, d = r * 0.7071;
  p.setPen(c.outline);
  for (const QPointF o : {QPointF(-r, 0), QPointF(r, 0), QPointF(0, -r), QPointF(0, r), QPointF(-d, -d),
                          QPointF(d, -d), QPointF(-d, d), QPointF(d, d)})
    p.drawText(at + o, text);
  p.setPen(fill);
  p.drawText(at, text);
  p.end();
  constexpr size_t kKept = 6;  // two lines, the sweep, and the lines before them
  if (m_cache.size() >= kKept) m_cache.erase(m_cache.begin());
  m_cache.push_back({text, font.pixelSize(), fill.rgba(), c.outline.rgba(), ratio, img});
  return img;
}

void DesktopLyrics::RenderLayers() {
  const Colours c = ColoursOf(m_place.preset);
  const QString* texts[2] = {&m_line, &m_second};
  for (int i = 0; i < 2; ++i) {
    m_layer[i] = QImage();
    if (texts[i]->isEmpty() || m_lineRect[i].isEmpty()) continue;
    const bool dim = m_dimmed || (i == 1 && m_secondIsTranslation);
    m_layer[i] = LayerOf(*texts[i], LineFont(i), dim ? c.dim : c.text);
  }
  m_sweptLayer = m_dimmed || m_layer[0].isNull() ? QImage() : LayerOf(m_line, LineFont(0), c.sweep);
}

int DesktopLyrics::SweepX(double sweep) const {
  return int(std::lround(m_textBox[0].left() + std::clamp(sweep, 0.0, 1.0) * m_textBox[0].width()));
}

void DesktopLyrics::ShowLine(const QString& line, double sweep, const QString& second,
                             bool secondIsTranslation) {
  const QString shownSecond = m_place.lines > 1 ? second : QString();
  if (line != m_line || shownSecond != m_second || secondIsTranslation != m_secondIsTranslation || m_dimmed) {
    m_line = line;
    m_second = shownSecond;
    m_secondIsTranslation = secondIsTranslation;
    m_dimmed = false;
    m_sweep = sweep;
    Relayout();
    update();
    // Without a window manager's care, a locked window keeps itself above the others.
    if (m_place.locked && isVisible()) raise();
    return;
  }
  m_sweep = sweep;
  if (SweepX(sweep) == m_sweepRight) return;
  if (m_sweepClock.isValid() && m_sweepClock.elapsed() < kSweepIntervalMs) {
    if (!m_sweepCatchUp.isActive()) m_sweepCatchUp.start(int(kSweepIntervalMs - m_sweepClock.elapsed()));
    return;
  }
  MoveSweep();
}

void DesktopLyrics::MoveSweep() {
  m_sweepCatchUp.stop();
  const int x = SweepX(m_sweep);
  if (x == m_sweepRight) return;
  m_sweepClock.start();
  // Only the strip of the first line between the old and the new end of the sweep.
  const int from = std::min(x, m_sweepRight), to = std::max(x, m_sweepRight);
  m_sweepRight = x;
  update(QRect(from - 1, m_lineRect[0].top(), to - from + 2, m_lineRect[0].height()));
}

void DesktopLyrics::ShowSongText(const QString& title, const QString& artist) {
  if (m_dimmed && m_line == title && m_second == (m_place.lines > 1 ? artist : QString())) return;
  m_line = title;
  m_second = m_place.lines > 1 ? artist : QString();
  m_secondIsTranslation = false;
  m_dimmed = true;
  m_sweep = 0;
  Relayout();
  update();
}

DesktopLyricsPlace DesktopLyrics::Place() const {
  DesktopLyricsPlace p = m_place;
  p.rect = geometry();
  return p;
}

void DesktopLyrics::ApplyPlace(const DesktopLyricsPlace& place) {
  const bool wasLocked = m_place.locked;
  m_place = place;
  m_place.locked = wasLocked;
  if (place.rect.isValid()) setGeometry(place.rect);
  SetLocked(place.locked);
  Relayout();
  update();
}

void DesktopLyrics::SetLocked(bool locked) {
  if (locked == m_place.locked && windowFlags().testFlag(Qt::WindowTransparentForInput) == locked) return;
  m_place.locked = locked;
  if (CompositorPlaces()) {
    // The surface takes no input, and stays mapped: mapped again it would be placed anew.
    const Qt::WindowFlags flags = windowFlags().setFlag(Qt::WindowTransparentForInput, locked);
    overrideWindowFlags(flags);
    if (windowHandle()) windowHandle()->setFlags(flags);
    PassInput(windowHandle(), locked);
    m_hover = m_pressed = false;
    unsetCursor();
    if (!locked && m_unlock) m_unlock->hide();
    update();
    return;
  }
  const bool shown = isVisible();
  const QRect g = geometry();
  // Changing the flags takes the window off the screen; it comes back where it was. Locked, it
  // needs nothing of a window manager, whose frame would take the clicks meant to go through
  // (openbox gives its frames no input shape).
  setWindowFlag(Qt::WindowTransparentForInput, locked);
  setWindowFlag(Qt::X11BypassWindowManagerHint, locked);
  setGeometry(g);
  if (shown) show();
  m_hover = false;
  m_pressed = false;
  unsetCursor();
  if (!locked && m_unlock) m_unlock->hide();
  update();
}

void DesktopLyrics::OfferUnlock() {
  if (!m_place.locked || !isVisible()) return;
  if (!m_unlock) {
    m_unlock = new DesktopLyricsUnlock(this);
    m_unlock->clicked = [this] {
      SetLocked(false);
      if (placeChanged) placeChanged();
    };
  }
  m_unlock->Offer(geometry());
}

QWidget* DesktopLyrics::UnlockControl() const {
  return m_unlock && m_unlock->isVisible() ? m_unlock : nullptr;
}

void DesktopLyrics::ScreenRemoved(QScreen* gone) {
  if (!CompositorPlaces() || !isVisible() || screen() != gone) return;
  hide();
  show();
}

void DesktopLyrics::SetFontSize(int size) {
  m_place.fontSize = std::clamp(size, DesktopLyricsPlace::kMinFontSize, DesktopLyricsPlace::kMaxFontSize);
  if (height() < ContentSize().height()) resize(width(), ContentSize().height());
  Relayout();
  update();
}

void DesktopLyrics::SetPreset(int preset) {
  m_place.preset = std::clamp(preset, 0, 2);
  m_cache.clear();
  RenderLayers();
  update();
}

void DesktopLyrics::SetLines(int lines) {
  m_place.lines = lines == 1 ? 1 : 2;
  if (m_place.lines == 1) m_second.clear();
  if (height() < ContentSize().height()) resize(width(), ContentSize().height());
  Relayout();
  update();
}

void DesktopLyrics::paintEvent(QPaintEvent* event) {
  ++m_paints;
  QPainter p(this);
  // Unlocked and under the pointer, the window shows where it can be grabbed.
  if (m_hover && !m_place.locked) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(255, 255, 255, 60));
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  }
  // Each line is a copy of its drawn layer: the first line's part left of the sweep's end from
  // the swept layer, the rest from the plain one.
  const QRect dirty = event->rect();
  for (int i = 0; i < 2; ++i) {
    if (m_layer[i].isNull()) continue;
    const qreal ratio = m_layer[i].devicePixelRatio();
    const QRect layer(m_layerAt[i], (QSizeF(m_layer[i].size()) / ratio).toSize());
    const QRect part = layer.intersected(m_lineRect[i]).intersected(dirty);
    if (part.isEmpty()) continue;
    const int split = i == 0 && !m_sweptLayer.isNull()
                          ? std::clamp(m_sweepRight, part.left(), part.right() + 1)
                          : part.left();
    auto copy = [&](const QImage& from, int left, int right) {
      if (right <= left) return;
      const QRect target(left, part.top(), right - left, part.height());
      p.drawImage(target, from,
                  QRectF(QPointF(target.topLeft() - layer.topLeft()) * ratio, QSizeF(target.size()) * ratio));
    };
    copy(m_sweptLayer, part.left(), split);
    copy(m_layer[i], split, part.right() + 1);
  }
}

Qt::Edges DesktopLyrics::EdgesAt(const QPoint& pos) const {
  Qt::Edges e;
  if (pos.x() < kEdge) e |= Qt::LeftEdge;
  if (pos.x() >= width() - kEdge) e |= Qt::RightEdge;
  if (pos.y() < kEdge) e |= Qt::TopEdge;
  if (pos.y() >= height() - kEdge) e |= Qt::BottomEdge;
  return e;
}

void DesktopLyrics::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || m_place.locked) return;
  m_pressGlobal = event->globalPosition().toPoint();
  m_pressGeometry = geometry();
  m_pressEdges = EdgesAt(event->position().toPoint());
  if (CompositorPlaces() && windowHandle()) {
    // The compositor moves or sizes the window from this press on; only a size is ever told.
    QWindow* w = windowHandle();
    const bool started = m_pressEdges ? w->startSystemResize(m_pressEdges) : w->startSystemMove();
    m_systemSizing = started && m_pressEdges;
    if (started) return;
  }
  m_pressed = true;
}

void DesktopLyrics::mouseMoveEvent(QMouseEvent* event) {
  if (!m_pressed) {
    const Qt::Edges e = EdgesAt(event->position().toPoint());
    const bool diagonal = (e & (Qt::LeftEdge | Qt::RightEdge)) && (e & (Qt::TopEdge | Qt::BottomEdge));
    if (diagonal)
      setCursor((e == (Qt::LeftEdge | Qt::TopEdge) || e == (Qt::RightEdge | Qt::BottomEdge))
                    ? Qt::SizeFDiagCursor
                    : Qt::SizeBDiagCursor);
    else if (e & (Qt::LeftEdge | Qt::RightEdge))
      setCursor(Qt::SizeHorCursor);
    else if (e)
      setCursor(Qt::SizeVerCursor);
    else
      setCursor(Qt::SizeAllCursor);
    return;
  }
  const QPoint d = event->globalPosition().toPoint() - m_pressGlobal;
  QRect g = m_pressGeometry;
  if (!m_pressEdges) {
    g.translate(d);
  } else {
    const QSize min = minimumSize();
    if (m_pressEdges & Qt::LeftEdge) g.setLeft(std::min(g.left() + d.x(), g.right() - min.width() + 1));
    if (m_pressEdges & Qt::RightEdge) g.setRight(std::max(g.right() + d.x(), g.left() + min.width() - 1));
    if (m_pressEdges & Qt::TopEdge) g.setTop(std::min(g.top() + d.y(), g.bottom() - min.height() + 1));
    if (m_pressEdges & Qt::BottomEdge) g.setBottom(std::max(g.bottom() + d.y(), g.top() + min.height() - 1));
  }
  if (g != geometry()) setGeometry(g);
}

void DesktopLyrics::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !m_pressed) return;
  m_pressed = false;
  if (geometry() != m_pressGeometry && placeChanged) placeChanged();
}

void DesktopLyrics::contextMenuEvent(QContextMenuEvent* event) {
  if (menuRequested) menuRequested(event->globalPos());
}

void DesktopLyrics::resizeEvent(QResizeEvent*) {
  Relayout();
  if (m_systemSizing) m_sizeSettled.start(kSizeSettledMs);
}

void DesktopLyrics::showEvent(QShowEvent*) {
  if (CompositorPlaces() && m_place.locked) PassInput(windowHandle(), true);
  // The window manager hears the request once the window is mapped, which follows this event.
  if (!m_place.locked)
    QTimer::singleShot(0, this, [this] {
      if (isVisible() && !m_place.locked) X11WindowHints::SkipTaskbar(windowHandle());
    });
}

void DesktopLyrics::hideEvent(QHideEvent*) {
  if (m_unlock) m_unlock->hide();
}

void DesktopLyrics::enterEvent(QEnterEvent*) {
  m_hover = true;
  update();
}

void DesktopLyrics::leaveEvent(QEvent*) {
  m_hover = false;
  update();
}
