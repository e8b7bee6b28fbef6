#include "controls/clsFlatScrollBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "controls/ModTheme.h"

namespace {

int MulDiv(long long a, long long b, long long c) {
  if (c == 0) return -1;
  long long p = a * b;
  // rounded to nearest, as the system's MulDiv does
  long long q = (p >= 0) == (c > 0) ? (std::llabs(p) + std::llabs(c) / 2) / std::llabs(c)
                                    : -((std::llabs(p) + std::llabs(c) / 2) / std::llabs(c));
  return static_cast<int>(q);
}

// (a1..a2) along the bar, full thickness across it.
QRect Along(bool vertical, int a1, int a2, int thickness) {
  if (a2 <= a1) return QRect();
  return vertical ? QRect(0, a1, thickness, a2 - a1) : QRect(a1, 0, a2 - a1, thickness);
}

}  // namespace

ScrollBarLayout ComputeScrollBarLayout(bool vertical, int w, int h, int a, int min, int max, int page,
                                       int pos) {
  ScrollBarLayout l;
  int firstEnd, secondStart;
  if (w >= 2 * a + 8) {
    l.thumbSpace = true;
    firstEnd = a;
    secondStart = w - a;
  } else if (w > 2 * a) {
    firstEnd = a;
    secondStart = w - a;
    l.fillerShown = true;
    l.filler = Along(vertical, a, w - a, h);
  } else {
    firstEnd = w / 2;
    secondStart = w / 2 + w % 2;
    if (w % 2) {
      l.fillerShown = true;
      l.filler = Along(vertical, w / 2, w / 2 + 1, h);
    }
  }
  l.first = Along(vertical, 0, firstEnd, h);
  l.second = Along(vertical, secondStart, w, h);
  l.trackStart = firstEnd;
  l.trackLength = secondStart - firstEnd;

  if (page > max) {
    l.thumbSize = 0;
    l.thumbPos = l.trackStart;
  } else {
    int range = max - min + 1;
    l.thumbSize = std::max(MulDiv(page, l.trackLength, range), 8);
    int span = range - page;
    l.thumbPos = l.trackStart + (span > 0 ? MulDiv(pos - min, l.trackLength - l.thumbSize, span) : 0);
  }
  if (l.thumbSpace) {
    l.before = Along(vertical, firstEnd, l.thumbPos, h);
    l.thumb = l.thumbSize ? Along(vertical, l.thumbPos, l.thumbPos + l.thumbSize, h) : QRect();
    l.after = Along(vertical, l.thumbPos + l.thumbSize, secondStart, h);
  }
  return l;
}

clsFlatScrollBar::clsFlatScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {
  setMouseTracking(false);
  m_retest.setInterval(kRetestMs);
  m_retest.setTimerType(Qt::PreciseTimer);
  connect(&m_retest, &QTimer::timeout, this, &clsFlatScrollBar::Retest);
}

int clsFlatScrollBar::Thickness() const {
  return ModTheme::TwipsToPixels(kThicknessTwips,
                                 orientation() == Qt::Vertical ? logicalDpiX() : logicalDpiY());
}

QSize clsFlatScrollBar::sizeHint() const {
  return orientation() == Qt::Vertical ? QSize(Thickness(), 100) : QSize(100, Thickness());
}

ScrollBarLayout clsFlatScrollBar::Layout() const {
  bool v = orientation() == Qt::Vertical;
  int length = v ? height() : width();
  int thick = v ? width() : height();
  int winMax = maximum() > minimum() ? maximum() + pageStep() - 1 : minimum();
  int page = maximum() > minimum() ? pageStep() : winMax - minimum() + 2;  // fits: no thumb
  return ComputeScrollBarLayout(v, length, thick, Thickness(), minimum(), winMax, page, sliderPosition());
}

QRect clsFlatScrollBar::PartRect(const ScrollBarLayout& l, int n) const {
  switch (n) {
    case 1:
      return l.first;
    case 2:
      return l.second;
    case 3:
      return l.before;
    case 4:
      return l.after;
    case 5:
      return l.thumb;
  }
  return QRect();
}

bool clsFlatScrollBar::PartPressed(int n) const { return m_pressedPart == n && m_pressedFlag; }

void clsFlatScrollBar::paintEvent(QPaintEvent*) {
  QPainter dc(this);
  dc.fillRect(rect(), QColor(34, 34, 34));
  if (!m_onPaint) return;
  const ScrollBarLayout l = Layout();
  const int id = orientation() == Qt::Vertical ? 1 : 0;
  auto part = [&](const QRect& r, int p, bool pressed) {
    if (r.isEmpty()) return;
    m_onPaint(dc, id, r.left(), r.top(), r.right() + 1, r.bottom() + 1, p, pressed);
  };
  part(l.first, ScrollPart::FirstArrow, PartPressed(1));
  part(l.second, ScrollPart::SecondArrow, PartPressed(2));
  if (l.thumbSpace) {
    part(l.before, ScrollPart::TrackBefore, PartPressed(3));
    part(l.after, ScrollPart::TrackAfter, PartPressed(4));
    if (l.thumbSize) part(l.thumb, ScrollPart::Thumb, PartPressed(5));
  }
  if (l.fillerShown) part(l.filler, ScrollPart::Filler, false);
}

void clsFlatScrollBar::Step() {
  static const SliderAction actions[] = {SliderNoAction, SliderSingleStepSub, SliderSingleStepAdd,
                                         SliderPageStepSub, SliderPageStepAdd};
  if (m_pressedPart >= 1 && m_pressedPart <= 4) triggerAction(actions[m_pressedPart]);
}

// Is the held pointer still on the pressed part? The part itself moves as the bar scrolls (the
// track either side of the thumb), so this is asked again every tick, moved or not; a step is
// taken only while the answer is yes.
void clsFlatScrollBar::Retest() {
  if (m_pressedPart < 1 || m_pressedPart > 4) {
    m_retest.stop();
    return;
  }
  const bool inside = PartRect(Layout(), m_pressedPart).contains(m_pointer);
  if (inside != m_pressedFlag) {
    m_pressedFlag = inside;
    update();
  }
  if (!inside || m_held.elapsed() < m_nextStepMs) return;
  Step();
  m_nextStepMs = m_held.elapsed() + kRepeatMs;
  update();
}

void clsFlatScrollBar::EndPress() {
  m_retest.stop();
  if (m_pressedPart == 5) setSliderDown(false);
  m_pressedPart = 0;
  m_pressedFlag = false;
  update();
}

void clsFlatScrollBar::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !isEnabled()) return;
  const ScrollBarLayout l = Layout();
  m_retest.stop();
  m_pressedPart = 0;
  m_pressedFlag = false;
  if (l.thumbSize == 0) return;  // nothing to scroll: presses are not tracked
  const QPoint p = e->position().toPoint();
  m_pointer = p;
  for (int n = 1; n <= 5; ++n)
    if (PartRect(l, n).contains(p)) {
      m_pressedPart = n;
      break;
    }
  m_pressedFlag = m_pressedPart != 0;
  if (m_pressedPart == 5) {
    m_grabOffset = (orientation() == Qt::Vertical ? p.y() : p.x()) - l.thumbPos;
    setSliderDown(true);
  } else if (m_pressedPart != 0) {
    Step();
    m_held.start();
    m_nextStepMs = kRepeatDelayMs;
    m_retest.start();
  }
  update();
}

void clsFlatScrollBar::mouseMoveEvent(QMouseEvent* e) {
  if (!m_pressedPart) return;
  const ScrollBarLayout l = Layout();
  const QPoint p = e->position().toPoint();
  m_pointer = p;
  if (m_pressedPart == 5) {
    int along = (orientation() == Qt::Vertical ? p.y() : p.x()) - m_grabOffset;
    int room = l.trackLength - l.thumbSize;
    int span = maximum() - minimum();
    int v = room > 0 ? minimum() + MulDiv(along - l.trackStart, span, room) : minimum();
    setSliderPosition(std::clamp(v, minimum(), maximum()));
    update();
    return;
  }
  const bool inside = PartRect(l, m_pressedPart).contains(p);
  if (inside != m_pressedFlag) {
    m_pressedFlag = inside;
    update();
  }
}

void clsFlatScrollBar::mouseReleaseEvent(QMouseEvent*) { EndPress(); }

void clsFlatScrollBar::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void clsFlatScrollBar::hideEvent(QHideEvent* e) {
  QScrollBar::hideEvent(e);
  if (m_pressedPart) EndPress();
}
