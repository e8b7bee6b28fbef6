#include "controls/DesktopLyricsUnlock.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

#include "controls/ModTheme.h"

namespace {
constexpr int kPad = 6;
constexpr int kInset = 4;  // from the lyrics' corner
}  // namespace

// A tooltip's window: above everything without a window manager's frame on X11, and on Wayland
// a surface placed beside its parent's (a toplevel of its own would go wherever the compositor
// likes). Either way it takes the pointer, unlike the locked lyrics.
DesktopLyricsUnlock::DesktopLyricsUnlock(QWidget* lyrics)
    : QWidget(lyrics, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TranslucentBackground);
  setCursor(Qt::PointingHandCursor);
  setFont(ModTheme::InterfaceFont());
  setAccessibleName(Text());
  resize(sizeHint());
  m_hide.setSingleShot(true);
  connect(&m_hide, &QTimer::timeout, this, [this] {
    if (!m_hover && !m_pressed) hide();
  });
}

QString DesktopLyricsUnlock::Text() const { return QCoreApplication::translate("DesktopLyrics", "解除鎖定"); }

QSize DesktopLyricsUnlock::sizeHint() const {
  const QFontMetrics m(font());
  return QSize(m.horizontalAdvance(Text()) + 2 * kPad, m.height() + kPad);
}

void DesktopLyricsUnlock::Offer(const QRect& lyrics) {
  resize(sizeHint());
  move(lyrics.right() + 1 - width() - kInset, lyrics.top() + kInset);
  if (!isVisible()) show();
  raise();
  m_hide.start(kShownMs);
}

void DesktopLyricsUnlock::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(255, 255, 255, 160));
  p.setBrush(m_hover ? QColor(60, 60, 60, 230) : QColor(20, 20, 20, 210));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  p.setPen(Qt::white);
  p.drawText(rect(), Qt::AlignCenter, Text());
}

void DesktopLyricsUnlock::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_pressed = true;
}

void DesktopLyricsUnlock::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !m_pressed) return;
  m_pressed = false;
  if (!rect().contains(event->position().toPoint())) {
    m_hide.start(kShownMs);
    return;
  }
  hide();
  if (clicked) clicked();
}

void DesktopLyricsUnlock::enterEvent(QEnterEvent*) {
  m_hover = true;
  m_hide.stop();
  update();
}

void DesktopLyricsUnlock::leaveEvent(QEvent*) {
  m_hover = false;
  m_hide.start(kShownMs);
  update();
}
