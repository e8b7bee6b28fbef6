#pragma once
// A drawing area that keeps what was drawn on it, like a window with its own device context.
//
// Everything is drawn into a persistent image in the widget's pixels; a paint event only copies
// that image to the screen, so a control draws when its state changes and never in paintEvent.
// Colours are 0x00BBGGRR numbers. Mouse positions are widget pixels; mouse buttons are
// 1 left, 2 right, 4 middle, the shift state 1 Shift, 2 Ctrl, 4 Alt.

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "controls/ThemeColours.h"

// 0x00BBGGRR to a colour. The high byte is ignored, as with the system's colour numbers.
QColor BgrColour(std::uint32_t bgr);
std::uint32_t BgrOf(const QColor& colour);

// Format flags of the single-line text drawing (DrawTextW's numbers).
namespace TextFlags {
constexpr unsigned Left = 0x0, Center = 0x1, Right = 0x2, Top = 0x0, VCenter = 0x4, Bottom = 0x8,
                   SingleLine = 0x20, NoClip = 0x100, CalcRect = 0x400, NoPrefix = 0x800,
                   EndEllipsis = 0x8000;
}

class PictureBox : public QWidget {
  Q_OBJECT

 public:
  explicit PictureBox(QWidget* parent = nullptr);
  ~PictureBox() override;

  // The painter on the persistent image: the box's "device context". Its pen colour is the
  // text colour (ForeColor) and its font the box's font. It stays open between calls; shown on
  // the next paint. Drawing helpers that change the pen or brush put them back.
  QPainter& Dc();
  const QImage& Image();  // the persistent image, with everything drawn so far
  // The same image to set pixels in directly while the painter stays open, for a control that
  // draws hundreds of tiny runs (a fill call each costs more than its pixels). Shown on the
  // next paint of what the control marks with update().
  QImage& Pixels();

  void Cls();      // clears the image to the background colour
  void Refresh();  // schedules a repaint from the image

  void SetBackColor(std::uint32_t bgr);
  std::uint32_t BackColor() const { return m_lBack; }
  void SetForeColor(std::uint32_t bgr);
  std::uint32_t ForeColor() const { return m_lFore; }
  void SetBoxFont(const QFont& font);  // also the widget's font
  const QFont& BoxFont() const { return m_font; }
  void SetFontSize(double points);

  int ScaleWidth() const { return width(); }  // inner size in pixels
  int ScaleHeight() const { return height(); }

  // Line from (x1, y1) up to but not including (x2, y2), 1 pixel, in colour.
  void Line(int x1, int y1, int x2, int y2, std::uint32_t bgr);
  // Filled rectangle with its corners (x1, y1) and (x2, y2) both included.
  void FillBox(int x1, int y1, int x2, int y2, std::uint32_t bgr);
  // Text with its top-left corner at (x, y) in the box's font and ForeColor, not clipped.
  void TextOut(int x, int y, const QString& text);
  // Text in a rectangle with TextFlags; returns the text height as DrawTextW does.
  int DrawText(const QString& text, int x, int y, int w, int h, unsigned flags);
  QSize TextExtent(const QString& text) const;
  int TextWidth(const QString& text) const { return TextExtent(text).width(); }
  int TextHeight(const QString& text) const { return TextExtent(text).height(); }

 signals:
  void MouseDown(int button, int shift, double x, double y);
  void MouseMove(int button, int shift, double x, double y);  // button: the buttons held
  void MouseUp(int button, int shift, double x, double y);
  // In the system's order: a double click raises MouseDown, MouseUp, Click, DblClick, MouseUp;
  // its second press is the DblClick, never a second MouseDown, and its release no Click.
  void Click();  // a left press released over the box
  void DblClick();
  void Wheel(int delta, int shift, double x, double y);  // delta > 0: turned away from the user
  void MouseEnter();
  void MouseLeave();
  void GotFocus();
  void LostFocus();
  void Resize();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void EndDc();
  void EnsureImage();
  void Drawn();  // schedules the repaint of what the painter's clip lets a drawing touch

  QImage m_image;
  QPainter m_dc;   // one object for the box's life, so references to it stay valid
  QFont m_dcFont;  // what was selected into it, kept while it is closed for a paint
  QPen m_dcPen;
  QBrush m_dcBrush;
  QFont m_font;
  // The last text measured, and the last plain text drawn as laid out glyphs: a box that shows
  // the same text at every repaint (a clock's time) measures and shapes it once.
  mutable QString m_extentOf;
  mutable QSize m_extent;
  struct LaidOut {
    QString text;
    QFont font;
    bool valid = false;
    int ascent = 0;        // of the font: from the text's top to its baseline
    qreal lineAscent = 0;  // of the line laid out, from its top to the same baseline
    QList<QGlyphRun> runs;
  } m_laidOut;
  std::uint32_t m_lBack = ModTheme::kBack;
  std::uint32_t m_lFore = 0xFFFFFF;
  bool m_clickArmed = false;  // a left press that a release over the box turns into a Click
};
