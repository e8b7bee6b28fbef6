#include "controls/PictureBox.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QTextLayout>
#include <QWheelEvent>
#include <algorithm>

#include "controls/ModTheme.h"
#include "controls/VirtualKey.h"

QColor BgrColour(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

std::uint32_t BgrOf(const QColor& colour) {
  return static_cast<std::uint32_t>(colour.red()) | (static_cast<std::uint32_t>(colour.green()) << 8) |
         (static_cast<std::uint32_t>(colour.blue()) << 16);
}

PictureBox::PictureBox(QWidget* parent) : QWidget(parent), m_font(ModTheme::MakeFont("Tahoma", 13)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  QWidget::setFont(m_font);
  m_dcFont = m_font;
  m_dcPen = QPen(BgrColour(m_lFore));
  m_dcBrush = Qt::NoBrush;
}

PictureBox::~PictureBox() { EndDc(); }

void PictureBox::EnsureImage() {
  const QSize want(qMax(1, width()), qMax(1, height()));
  if (m_image.size() == want) return;
  EndDc();
  QImage next(want, QImage::Format_RGB32);
  next.fill(BgrColour(m_lBack));
  if (!m_image.isNull()) {
    QPainter p(&next);
    p.drawImage(0, 0, m_image);
  }
  m_image = std::move(next);
}

QPainter& PictureBox::Dc() {
  EnsureImage();
  if (!m_dc.isActive()) {
    m_dc.begin(&m_image);
    m_dc.setFont(m_dcFont);
    m_dc.setPen(m_dcPen);
    m_dc.setBrush(m_dcBrush);
  }
  return m_dc;
}

void PictureBox::EndDc() {
  if (!m_dc.isActive()) return;
  m_dcFont = m_dc.font();
  m_dcPen = m_dc.pen();
  m_dcBrush = m_dc.brush();
  m_dc.end();
}

const QImage& PictureBox::Image() {
  EnsureImage();
  EndDc();
  return m_image;
}

QImage& PictureBox::Pixels() {
  EnsureImage();
  return m_image;
}

void PictureBox::Drawn() {
  if (m_dc.isActive() && m_dc.hasClipping())
    update(m_dc.clipBoundingRect().toAlignedRect() & rect());
  else
    update();
}

void PictureBox::Cls() {
  EnsureImage();
  Dc().fillRect(m_image.rect(), BgrColour(m_lBack));
  update();
}

void PictureBox::Refresh() { update(); }

void PictureBox::SetBackColor(std::uint32_t bgr) {
  m_lBack = bgr & 0xFFFFFF;
  Cls();
}

void PictureBox::SetForeColor(std::uint32_t bgr) {
  m_lFore = bgr & 0xFFFFFF;
  m_dcPen = QPen(BgrColour(m_lFore));
  if (m_dc.isActive()) m_dc.setPen(m_dcPen);
}

void PictureBox::SetBoxFont(const QFont& font) {
  m_font = font;
  m_extentOf = QString();
  m_extent = QSize();
  QWidget::setFont(font);
  m_dcFont = font;
  if (m_dc.isActive()) m_dc.setFont(font);
}

void PictureBox::SetFontSize(double points) {
  QFont f = m_font;
  if (points > 0) f.setPointSizeF(points);
  SetBoxFont(f);
}

void PictureBox::Line(int x1, int y1, int x2, int y2, std::uint32_t bgr) {
  ModTheme::LineTo(Dc(), x1, y1, x2, y2, BgrColour(bgr));
  Drawn();
}

void PictureBox::FillBox(int x1, int y1, int x2, int y2, std::uint32_t bgr) {
  Dc().fillRect(QRect(QPoint(qMin(x1, x2), qMin(y1, y2)), QPoint(qMax(x1, x2), qMax(y1, y2))),
                BgrColour(bgr));
  Drawn();
}

namespace {
// Printable ASCII in a plain font, not set right to left (ASCII holds no right-to-left letter, so
// an automatic direction is left to right): laid out once, its glyphs land where the painter's
// own text drawing puts them, with no tab, bidi or decoration rule to tell them apart.
bool PlainText(const QPainter& p, const QString& text) {
  const QFont& f = p.font();
  if (p.layoutDirection() == Qt::RightToLeft || f.underline() || f.overline() || f.strikeOut()) return false;
  return std::all_of(text.cbegin(), text.cend(),
                     [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
}
}  // namespace

void PictureBox::TextOut(int x, int y, const QString& text) {
  QPainter& p = Dc();
  if (!PlainText(p, text)) {
    p.drawText(QPoint(x, y + QFontMetrics(p.font()).ascent()), text);
    Drawn();
    return;
  }
  if (!m_laidOut.valid || m_laidOut.text != text || m_laidOut.font != p.font()) {
    QTextLayout layout(text, p.font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    m_laidOut = {text,
                 p.font(),
                 true,
                 QFontMetrics(p.font()).ascent(),
                 line.isValid() ? line.ascent() : 0,
                 layout.glyphRuns()};
  }
  const QPointF origin(x, y + m_laidOut.ascent - m_laidOut.lineAscent);
  for (const QGlyphRun& run : m_laidOut.runs) p.drawGlyphRun(origin, run);
  Drawn();
}

int PictureBox::DrawText(const QString& text, int x, int y, int w, int h, unsigned flags) {
  const int r = ModTheme::DrawTextW(Dc(), text, QRect(x, y, w, h), flags);
  Drawn();
  return r;
}

QSize PictureBox::TextExtent(const QString& text) const {
  if (m_extent.isValid() && text == m_extentOf) return m_extent;
  const QFontMetrics fm(m_font);
  m_extentOf = text;
  m_extent = QSize(fm.horizontalAdvance(text), fm.height());
  return m_extent;
}

// The box's painter stays open: it writes straight into the image's pixels, which the copy to
// the screen reads as they are, and a box repainted every animation step would otherwise set
// its painter up again for each step.
void PictureBox::paintEvent(QPaintEvent* event) {
  EnsureImage();
  QPainter p(this);
  p.drawImage(event->rect().topLeft(), m_image, event->rect());
}

void PictureBox::resizeEvent(QResizeEvent*) {
  EnsureImage();
  emit Resize();
}

void PictureBox::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) m_clickArmed = true;
  emit MouseDown(MouseButtonBits(e->button()), ShiftBits(e->modifiers()), e->position().x(),
                 e->position().y());
}

void PictureBox::mouseMoveEvent(QMouseEvent* e) {
  emit MouseMove(MouseButtonBits(e->buttons()), ShiftBits(e->modifiers()), e->position().x(),
                 e->position().y());
}

void PictureBox::mouseReleaseEvent(QMouseEvent* e) {
  const bool click = e->button() == Qt::LeftButton && m_clickArmed;
  if (e->button() == Qt::LeftButton) m_clickArmed = false;
  // The box may be gone or hidden once a handler of MouseUp has run.
  QPointer<PictureBox> self(this);
  emit MouseUp(MouseButtonBits(e->button()), ShiftBits(e->modifiers()), e->position().x(), e->position().y());
  if (click && self && rect().contains(e->position().toPoint())) emit Click();
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* e) {
  // The second press of a double click: it is the double click, not another press, so a control
  // that acts on a press or a click acts once.
  if (e->button() != Qt::LeftButton) {
    mousePressEvent(e);  // only the left button double-clicks
    return;
  }
  m_clickArmed = false;
  emit DblClick();
}

void PictureBox::wheelEvent(QWheelEvent* e) {
  const int delta = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
  emit Wheel(delta, ShiftBits(e->modifiers()), e->position().x(), e->position().y());
  e->accept();
}

void PictureBox::enterEvent(QEnterEvent*) { emit MouseEnter(); }
void PictureBox::leaveEvent(QEvent*) { emit MouseLeave(); }
void PictureBox::focusInEvent(QFocusEvent*) { emit GotFocus(); }
void PictureBox::focusOutEvent(QFocusEvent*) { emit LostFocus(); }
