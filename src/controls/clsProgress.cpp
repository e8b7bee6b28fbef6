#include "controls/clsProgress.h"

#include <QAccessible>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QScreen>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "audio/AudioLibrary.h"
#include "audio/AudioSession.h"
#include "controls/AccessibleFactory.h"
#include "controls/ModTheme.h"

namespace {
constexpr std::uint32_t kFrame = ModTheme::kFrame;
constexpr std::uint32_t kBar = ModTheme::kPanel;

double Round(double v) { return std::nearbyint(v); }  // the default mode rounds halves to even

QRgb RgbOf(std::uint32_t bgr) { return qRgb(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

}  // namespace

int clsProgress::BinsRead() const {
  const Band& last = m_bands[size_t(m_lBandMax)];
  return last.firstBin + last.bins + 1;
}

int clsProgress::BandMaxForDpi(double dpi) {
  // The column count follows the vertical twips per pixel, a whole number.
  if (dpi <= 0) return 70;
  return static_cast<int>(1440.0 / dpi) == 12 ? 80 : 70;
}

std::uint32_t clsProgress::GradientColour(double t) {
  double v;
  if (t < 0.5)
    v = (85.0 - 34.0) / 0.5 * t + 34.0;
  else
    v = (102.0 - 85.0) / 0.5 * (t - 0.5) + 85.0;
  const auto c = static_cast<std::uint32_t>(std::clamp(Round(v), 0.0, 255.0));
  return c | (c << 8) | (c << 16);
}

clsProgress::clsProgress(QObject* parent, double dpi) : QObject(parent) {
  if (dpi <= 0) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
  }
  m_lBandMax = BandMaxForDpi(dpi);
  for (int b = 0, j = 1; b <= m_lBandMax; ++b) {
    Band& band = m_bands[size_t(b)];
    band.firstBin = j;
    band.bins = b < 3.0 * m_lBandMax / 5.0 ? 4 : 2;
    band.weight = 1.0 + (1.0 - std::cos((2.0 * M_PI * b + 3.0) / 25.0 + 3.0)) / 2.0;
    j += band.bins + 2;
  }
  m_source.shown = [this] {
    const QWidget* top = m_pic ? m_pic->window() : nullptr;
    if (!top || !top->isVisible() || top->isMinimized() || !m_pic->isVisible()) return false;
    // A window the display does not show (unmapped, on no screen) draws nothing either.
    const QWindow* handle = top->windowHandle();
    return !handle || handle->isExposed();
  };
  // Nothing plays until an audio session is given.
  m_source.active = [] { return false; };
  m_source.fft = [](float* bins) { std::fill_n(bins, kBins, 0.0f); };
}

void clsProgress::SetAudio(AudioSession& audio) {
  m_source.active = [&audio] { return audio.Library().ChannelIsActive(audio.CurrentStream) != 0; };
  m_source.fft = [&audio, read = BinsRead()](float* bins) {
    audio.Library().ChannelGetFFT4096(audio.CurrentStream, bins, read);
  };
}

clsProgress::~clsProgress() { Terminate(); }

void clsProgress::SetTargetPictureBox(PictureBox* vData) {
  if (m_pic == vData) return;
  if (m_pic) {
    disconnect(m_pic, nullptr, this, nullptr);
    if (m_bHooked) clsSub::Shared().HookClear(this, m_pic);
  }
  m_bHooked = false;
  delete m_focusMark.data();
  m_pic = vData;
  if (!m_pic) return;
  AccessibleFactory::Mark(m_pic, AccessibleFactory::Kind::Slider, this);
  m_focusMark = new FocusMark(m_pic);
  connect(m_focusMark, &FocusMark::Changed, this, [this] {
    m_paintedBar = -1;
    PaintMe();
  });
  connect(m_pic, &PictureBox::MouseDown, this, &clsProgress::OnMouseDown);
  connect(m_pic, &PictureBox::MouseMove, this, &clsProgress::OnMouseMove);
  connect(m_pic, &PictureBox::MouseUp, this, &clsProgress::OnMouseUp);
  connect(m_pic, &PictureBox::Resize, this, &clsProgress::OnResize);
}

void clsProgress::Create() {
  m_lDelta = 5;
  m_lPageSize = 2;
  m_dMax = 1;
  if (m_pic && !m_bHooked) m_bHooked = clsSub::Shared().HookSet(this, m_pic);
  PaintMe();
}

void clsProgress::Terminate() {
  if (m_bHooked && m_pic) clsSub::Shared().HookClear(this, m_pic);
  m_bHooked = false;
}

bool clsProgress::SpectrumShown() const {
  return m_bVis && m_source.shown && m_source.active && m_source.shown() && m_source.active();
}

int clsProgress::BarPixels() const {
  if (!m_pic) return 0;
  // Value is not re-clamped when the range shrinks, so the bar may be asked to run far past the
  // box; anything beyond the box is clipped anyway, and an int cannot hold every double.
  const int w = m_pic->ScaleWidth();
  const double bar = Round((w - 2) * m_dValue / m_dMax);
  return bar > 0 ? static_cast<int>(std::min<double>(bar, w)) : 0;
}

void clsProgress::SetValue(double pos) {
  m_dValue = std::isnan(pos) ? 0.0 : std::clamp(pos, 0.0, m_dMax);
  if (BarPixels() != m_paintedBar || (m_captionOf && m_captionOf(m_dValue) != m_paintedCaption))
    PaintMe();
  else if (m_pic && m_bVis)
    RenderSpectrumStep();
  EmitPositionSet();
}

void clsProgress::EmitPositionSet() {
  // Where the cursor is takes a round trip to the display server: asked only for a listener.
  static const QMetaMethod positionSet = QMetaMethod::fromSignal(&clsProgress::PositionSet);
  if (isSignalConnected(positionSet)) emit PositionSet(m_dValue, CursorOnPos());
}

void clsProgress::SetValHit(double pos) {
  m_dValue = std::isnan(pos) ? 0.0 : std::clamp(pos, 0.0, m_dMax);
  PaintMe();
  emit PositionSetByMouse(m_dValue);
}

void clsProgress::SetMAX(double Val) {
  m_dMax = Val >= 1 ? Val : 1.0;  // a NaN range is no range
  PaintMe();
}

bool clsProgress::Enabled() const { return m_pic && m_pic->isEnabled(); }

void clsProgress::SetEnabled(bool on) {
  if (!m_pic) return;
  m_pic->setEnabled(on);
  PaintMe();
  if (on) EmitPositionSet();
}

void clsProgress::SetBackColor(std::uint32_t clr) {
  if (!m_pic) return;
  m_pic->SetBackColor(clr);
  PaintMe();
}

void clsProgress::SetFontSize(double pFontSize) {
  if (m_pic) m_pic->SetFontSize(pFontSize);
  m_paintedBar = -1;
}

int clsProgress::TextWidth(const QString& str) const { return m_pic ? m_pic->TextWidth(str) : 0; }
int clsProgress::TextHeight(const QString& str) const { return m_pic ? m_pic->TextHeight(str) : 0; }

void clsProgress::text(const QString& str, int cx, int cy, bool hcenter, std::int64_t Color) {
  if (!m_pic) return;
  if (Color != -1) m_pic->SetForeColor(static_cast<std::uint32_t>(Color));
  int x = cx;
  if (hcenter) {
    x = m_pic->ScaleWidth() / 2 - TextWidth(str) / 2;
    m_iSpectrumX = x - 100;
  }
  m_pic->TextOut(x, cy, str);
}

double clsProgress::CursorOnPos() const {
  if (!m_pic) return 0;
  const int w = m_pic->ScaleWidth();
  const double x = m_pic->mapFromGlobal(QCursor::pos(m_pic->screen())).x();
  if (x < 0) return 0;
  if (x > w) return m_dMax;
  return w == 0 ? 0 : x * m_dMax / w;
}

void clsProgress::SetFocus() {
  if (m_pic) m_pic->setFocus(Qt::OtherFocusReason);
}

bool clsProgress::FocusShown() const { return m_focusMark && m_focusMark->Shown(); }

// The arrows step as a wheel notch does, Page Up and Page Down by kPageSteps notches, Home and
// End go to the ends; the owner hears it as a change by the user.
void clsProgress::OnKey(int key, Qt::KeyboardModifiers modifiers) {
  if (!Enabled() || (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) return;
  double to;
  switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Up:
      to = m_dValue + m_lPageSize;
      break;
    case Qt::Key_Left:
    case Qt::Key_Down:
      to = m_dValue - m_lPageSize;
      break;
    case Qt::Key_PageUp:
      to = m_dValue + double(kPageSteps) * m_lPageSize;
      break;
    case Qt::Key_PageDown:
      to = m_dValue - double(kPageSteps) * m_lPageSize;
      break;
    case Qt::Key_Home:
      to = 0;
      break;
    case Qt::Key_End:
      to = m_dMax;
      break;
    default:
      return;
  }
  SetValueByUser(to);
}

void clsProgress::SetValueByUser(double pos) {
  SetValue(pos);
  emit PositionSetByMouse(m_dValue);
  if (m_pic && QAccessible::isActive()) {
    QAccessibleValueChangeEvent event(m_pic, m_dValue);
    QAccessible::updateAccessibility(&event);
  }
}

void clsProgress::PaintMe() {
  if (!m_pic) return;
  Render(m_bVis && nvis());
}

void clsProgress::DrawBox(QPainter& dc, const QRect& area) {
  PictureBox& pic = *m_pic;
  const int w = pic.ScaleWidth(), h = pic.ScaleHeight(), d = m_lDelta;
  dc.fillRect(area, BgrColour(pic.BackColor()));
  const QColor frame = BgrColour(FocusShown() ? ModTheme::FocusMark : kFrame);
  ModTheme::LineTo(dc, 0, d, w, d, frame);
  ModTheme::LineTo(dc, 0, d, 0, h, frame);
  ModTheme::LineTo(dc, w - 1, 0, w - 1, h, frame);
  ModTheme::LineTo(dc, 0, h - 1, w, h - 1, frame);
  ModTheme::FillRectBlended(dc, 1, d + 1, BarPixels(), h - d - 2, kBar, m_bDriving ? 210 : 230);
}

void clsProgress::Render(bool columns) {
  PictureBox& pic = *m_pic;
  QPainter& dc = pic.Dc();
  DrawBox(dc, pic.Pixels().rect());
  m_paintedBar = BarPixels();
  m_paintedDriving = m_bDriving;
  if (m_captionOf) m_paintedCaption = m_captionOf(m_dValue);
  ++m_repaints;
  m_columnsPainted = columns;
  if (columns) {
    DrawColumns(0, m_lBandMax);
    m_paintedColumns = m_columns;
    m_paintedSpectrumX = m_iSpectrumX;
  }
  pic.update();
  emit PostRender(pic.isEnabled());
}

// The bar and its text stand still: only the columns that moved, with what lies under and over
// them, are drawn again, in the least rectangle that holds them.
void clsProgress::RenderSpectrumStep() {
  if (!nvis()) return;
  if (!m_columnsPainted || m_paintedSpectrumX != m_iSpectrumX || m_paintedDriving != m_bDriving)
    return Render(true);
  int from = m_lBandMax + 1, to = -1;
  for (int b = 0; b <= m_lBandMax; ++b) {
    if (m_columns[b] == m_paintedColumns[b]) continue;
    from = std::min(from, b);
    to = b;
  }
  if (to < 0) return;
  m_paintedColumns = m_columns;
  PictureBox& pic = *m_pic;
  QPainter& dc = pic.Dc();
  const QRect area =
      QRect(m_iSpectrumX + 4 * from, 0, 4 * (to - from) + 3, pic.ScaleHeight()) & pic.Pixels().rect();
  if (area.isEmpty()) return;
  dc.setClipRect(area);
  DrawBox(dc, area);
  DrawColumns(from, to);
  ++m_repaints;
  pic.update(area);
  emit PostRender(pic.isEnabled());
  if (dc.isActive()) dc.setClipping(false);
}

bool clsProgress::nvis() {
  if (!m_source.shown || !m_source.active || !m_source.fft) return false;
  if (!m_source.shown() || !m_source.active()) return false;
  ++m_steps;
  m_bins.fill(0.0f);
  m_source.fft(m_bins.data());

  for (int b = 0; b <= m_lBandMax; ++b) m_BandLevel[b] = std::max(0.0, m_BandLevel[b] - 0.07);
  for (int i = 0; i <= 512; ++i) m_bins[i] = std::min(m_bins[i], 0.3f) / 0.3f;

  // Each band's sum starts from the band before it, which smooths the columns into a ridge.
  double s = 0;
  for (int b = 0; b <= m_lBandMax; ++b) {
    const Band& band = m_bands[size_t(b)];
    for (int k = band.firstBin; k <= band.firstBin + band.bins; ++k) s += m_bins[k];
    s = s * band.weight / band.bins;
    if (s > m_BandLevel[b]) m_BandLevel[b] = s;
    m_BandLevel[b] = std::min(m_BandLevel[b], 1.0);
  }

  // A peak is caught by a column that reaches it, holds 15 steps, then sinks a row a step; its
  // marker is drawn where it stands before it sinks.
  const double sh = m_pic->ScaleHeight();
  for (int b = 0; b <= m_lBandMax; ++b) {
    const double top = std::max(2.0, Round(sh - sh * m_BandLevel[b]) - 2);
    if (top <= m_PeakY[b]) {
      m_PeakY[b] = static_cast<float>(top);
      m_PeakHold[b] = 15;
    }
    m_columns[b].dashes = static_cast<int>(Round(sh - top - 1));
    if (m_PeakY[b] < 0) m_PeakY[b] = static_cast<float>(top);
    m_columns[b].marker = static_cast<int>(std::floor(m_PeakY[b] - 1.0));
    if (--m_PeakHold[b] <= 0) {
      m_PeakHold[b] = 1;
      m_PeakY[b] += 1;
    }
  }
  return true;
}

// Each column is 3 pixels wide at a pitch of 4: dashes on every other row, shaded by their height
// in the box, and the peak marker shaded by its own. Hundreds of such runs a step are written
// straight into the image's rows, clipped to it as the painter would clip them.
void clsProgress::DrawColumns(int from, int to) {
  PictureBox& pic = *m_pic;
  QImage& image = pic.Pixels();
  const int iw = image.width(), ih = image.height(), sh = pic.ScaleHeight();
  if (m_dashColour.size() != std::size_t(std::max(sh, 0)) + 1) {
    m_dashColour.resize(std::size_t(std::max(sh, 0)) + 1);
    for (int y = 0; y <= sh; ++y) m_dashColour[std::size_t(y)] = RgbOf(GradientColour(y / double(sh)));
  }
  const auto fill = [&](int x, int row, QRgb colour) {
    if (row < 0 || row >= ih) return;
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
    for (int i = std::max(x, 0), end = std::min(x + 3, iw); i < end; ++i) line[i] = colour;
  };
  for (int b = from; b <= to; ++b) {
    const int x1 = m_iSpectrumX + 4 * b;
    if (x1 + 3 <= 0 || x1 >= iw) continue;
    const Column& c = m_columns[b];
    for (int y = 1; y <= c.dashes && y <= sh; y += 2) fill(x1, sh - y - 1, m_dashColour[std::size_t(y)]);
    fill(x1, c.marker, RgbOf(GradientColour(1 - c.marker / double(sh))));
  }
}

void clsProgress::OnMouseDown(int, int, double x, double) {
  m_bDriving = true;
  emit MouseDown();
  const int w = m_pic ? m_pic->ScaleWidth() : 0;
  SetValue(w == 0 ? 0 : x * m_dMax / w);
  PaintMe();
  emit PositionSetByMouse(m_dValue);
}

void clsProgress::OnMouseMove(int button, int, double x, double y) {
  if (x == m_sLastX && y == m_sLastY) return;
  m_sLastX = x;
  m_sLastY = y;
  const int w = m_pic ? m_pic->ScaleWidth() : 0;
  const double v = w == 0 ? 0 : x * m_dMax / w;
  emit MouseMove(v, CursorOnPos(), x);
  if (button == 1 && m_bDriving) {
    SetValue(v);
    PaintMe();
    emit PositionSetByMouse(m_dValue);
  }
}

void clsProgress::OnMouseUp(int, int, double, double) {
  m_bDriving = false;
  emit MouseUp();
  PaintMe();
}

void clsProgress::OnResize() {
  PaintMe();
  emit Resize();
  EmitPositionSet();
}

std::intptr_t clsProgress::WindowProc(bool&, QObject*, QEvent* event, std::intptr_t) {
  switch (event->type()) {
    case QEvent::FocusIn:
      break;  // the box is taking the focus already
    case QEvent::FocusOut:
      if (m_bDriving) {
        m_bDriving = false;
        emit MouseUp();
      }
      if (m_pic) m_pic->update();
      break;
    case QEvent::MouseMove:
      if (!m_bInside) {
        m_bInside = true;
        emit MouseInside(true);
      }
      break;
    case QEvent::MouseButtonDblClick: {
      // The box reads a second press soon after the first as a double click and reports no
      // press for it; on the bar it is one more click that seeks where it lands.
      const auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() == Qt::LeftButton) OnMouseDown(1, 0, e->position().x(), e->position().y());
      break;
    }
    case QEvent::Wheel: {
      const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
      if (delta == 0) break;  // a sideways tilt is not this wheel
      SetValue(delta > 0 ? m_dValue + m_lPageSize : m_dValue - m_lPageSize);
      emit PositionSetByMouse(m_dValue);
      break;
    }
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      OnKey(key->key(), key->modifiers() & ~Qt::KeypadModifier);
      break;
    }
    case QEvent::Leave:
      if (m_bInside) {
        m_bInside = false;
        emit MouseInside(false);
      }
      break;
    default:
      break;
  }
  return 0;
}
