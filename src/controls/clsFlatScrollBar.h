#pragma once
// A scroll bar painted by its owner, part by part, in the program's flat style. The parts and
// their geometry are computed here (arrows, track either side of the thumb, filler, thumb); the
// scrolling itself, its single and page steps and their auto-repeat stay the toolkit's slider
// actions, triggered from presses on the parts painted. While an arrow or the track is held, the
// pointer is tested again every 10 ms, as the system's bar does: a held track stops paging once
// the thumb has reached the pointer, and a part looks pressed only while the pointer is on it.

#include <QElapsedTimer>
#include <QRect>
#include <QScrollBar>
#include <QTimer>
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
  // The system bar's 255 twips at the bar's screen (17 pixels at 96 dpi, 21 at 120).
  static constexpr int kThicknessTwips = 255;
  int Thickness() const;
  static constexpr int kRetestMs = 10;
  static constexpr int kRepeatDelayMs = 250, kRepeatMs = 50;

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
  void hideEvent(QHideEvent* event) override;  // a hidden bar gets no release: the press ends here

 private:
  QRect PartRect(const ScrollBarLayout& l, int pressNumber) const;
  void Step();
  void Retest();
  void EndPress();

  PaintFn m_onPaint;
  int m_pressedPart = 0;
  bool m_pressedFlag = false;
  int m_grabOffset = 0;
  QPoint m_pointer;  // where the held pointer is, bar pixels: it moves only with a mouse move
  QTimer m_retest;
  QElapsedTimer m_held;
  qint64 m_nextStepMs = 0;
};
