#pragma once
// Drawing operations shared by the owner-drawn parts of the interface. They keep no state; a
// "device context" is a QPainter (a picture box's Dc() or a memory surface's), whose pen colour is
// the text colour and whose font is the current font. Colours are 0x00BBGGRR numbers.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdint>
#include <memory>

#include "controls/ThemeColours.h"

class PictureBox;
class QMenu;
class QWidget;

namespace ModTheme {

// Colours of the dark theme that more than one part draws with.
constexpr std::uint32_t ListBack = 0x2A2722;   // the song and playlist areas and their rows
constexpr std::uint32_t RowText = 0xBBBBBB;    // a row's first line
constexpr std::uint32_t DimText = 0x666666;    // second lines, hints, what cannot be chosen now
constexpr std::uint32_t FrameLine = 0x555555;  // frames and separators
constexpr std::uint32_t HoverText = 0x0030FF;  // what the pointer is on in the rows (the row tools)
constexpr std::uint32_t HoverBack = 0x333333;  // the background under the pointer (the buttons)
// The mark of the control that the keyboard works on: the blue the tab strip marks a drop with.
constexpr std::uint32_t FocusMark = 0xFF9A00;
// The face and cell height of the tabs, the row tools and the menus.
constexpr int MenuFontHeight = 13;
QFont InterfaceFont();

// Gives a pop-up menu, and every submenu made in it, the theme's colours and font.
void StyleMenu(QMenu* menu);

// An off-screen surface for drawing rows before they are copied to the screen. The painter is
// open for the surface's whole life and ends before the image goes.
class MemoryDC {
 public:
  MemoryDC(int width, int height);
  ~MemoryDC();
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  QPainter& Dc() { return m_dc; }
  const QImage& Image() const { return m_image; }  // call Flush() first to see the last drawing
  void Flush();

 private:
  QImage m_image;
  QPainter m_dc;
};

// null when the size is not positive or the surface cannot be made
std::unique_ptr<MemoryDC> CreateMemoryDC(int width, int height);

// A normal-weight face whose cell (ascent + descent) is `height` pixels, like a positive font
// height of the system. Characters the face lacks (Chinese ones) come from fontconfig's fallback.
QFont MakeFont(const QString& face, int height, bool bold = false);
QFont SelectNewFont(QPainter& dc, const QString& face, int height);  // returns the font it selected
void SetWindowFont(QWidget* window, const QString& face, int height);

// Text in a rectangle with the TextFlags of PictureBox.h. '&' is drawn as it stands.
// Returns the text's height, or with VCenter/Bottom the offset from the top to its bottom.
int DrawTextW(QPainter& dc, const QString& text, const QRect& box, unsigned flags);
// Single line, vertically centred, ellipsis at the end when it does not fit, plus `flags`.
int DrawTextInBox(QPainter& dc, const QString& text, int x, int y, int width, int height, unsigned flags);

// System colour numbers (0x80000000 | index) to 0x00BBGGRR; other numbers lose their high byte.
std::uint32_t TranslateColour(std::uint32_t colour);
// Each channel (b * (255 - w) + a * w) / 255, rounded to nearest. w = 255 gives a, 0 gives b.
std::uint32_t BlendColour(std::uint32_t a, std::uint32_t b, int w);

// Rectangle x..x+width-1, y..y+height-1: a 1-pixel outline in colour around a fill of
// BlendColour(colour, white, weight). Nothing when width or height is not positive.
void FillRectBlended(QPainter& dc, int x, int y, int width, int height, std::uint32_t colour, int weight);
// Horizontal line of a 2-pixel pen from x1 up to x2 (excluded): rows y - 1 and y.
void DrawThickLine(QPainter& dc, int x1, int y, int x2, std::uint32_t colour);
// The resize grip: the box cleared, six dots in a triangle at its bottom-right corner.
void DrawSizeGrip(PictureBox& box);

// A length in twips (1/1440 inch) as whole pixels of a screen of `dpi` dots per inch, rounded.
int TwipsToPixels(double twips, double dpi);

// One-pixel line from (x1, y1) up to but not including (x2, y2).
void LineTo(QPainter& dc, int x1, int y1, int x2, int y2, const QColor& colour);

}  // namespace ModTheme
