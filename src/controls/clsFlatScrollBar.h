#pragma once
// A scroll bar painted by its owner, part by part, in the program's flat style. The parts and
// their geometry are computed here (arrows, track either side of the thumb, filler, thumb); the
// scrolling itself, its single and page steps and their auto-repeat stay the toolkit's slider
// actions, triggered from presses on the parts painted.

#include <QRect>
#include <QScrollBar>
#include <functional>

// Part numbers of the paint callback.
namespace ScrollPart {
constexpr int FirstArrow = 0, SecondArrow = 1, TrackBefore = 2, TrackAfter = 3, Filler = 4, Thumb = 5,
              Corner = 6;
}

struct ScrollBarLayout {
  bool thumbSpace = false;
  bool fillerShown = false;
  QRect filler, first, second, before, after, thumb;  // bar-local; right/bottom exclusive as x2/y2
  int trackStart = 0, trackLength = 0, thumbPos = 0, thumbSize = 0;
};

// Geometry of a bar `length` long and `thickness` thick whose arrows are `arrow` long, showing a
// range min..max (inclusive, the system's numbering) with `page` and position `pos`. Rectangles
// are stored as (x1, y1) - (x2, y2) with QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)).
ScrollBarLayout ComputeScrollBarLayout(bool vertical, int length, int thickness, int arrow, int min, int max,
                                       int page, int pos);

class clsFlatScrollBar : public QScrollBar {
  Q_OBJECT

 public:
  // barId: 0 horizontal, 1 vertical. x2, y2 are exclusive.
  using PaintFn =
      std::function<void(QPainter& dc, int barId, int x1, int y1, int x2, int y2, int part, bool pressed)>;

  clsFlatScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

  void SetOnPaint(PaintFn fn) { m_onPaint = std::move(fn); }
  static constexpr int kThickness = 17;

  ScrollBarLayout Layout() const;
  int PressedPart() const { return m_pressedPart; }  // 0 none, 1..5 press numbering
  bool PartPressed(int pressNumber) const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QRect PartRect(const ScrollBarLayout& l, int pressNumber) const;
  void StartRepeat();

  PaintFn m_onPaint;
  int m_pressedPart = 0;
  bool m_pressedFlag = false;
  int m_grabOffset = 0;
};
