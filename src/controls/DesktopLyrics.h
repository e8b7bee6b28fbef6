#pragma once
// The desktop lyrics: a frameless, translucent window above every other that shows the current
// lyric line with its karaoke sweep, outlined so that it reads on any background, and beneath it
// the next line or the line's translation. Unlocked it is moved by dragging and resized at its
// edges; locked, every click goes through it to the window below.

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "controls/DesktopLyricsPlace.h"

class DesktopLyricsUnlock;
class QScreen;

class DesktopLyrics : public QWidget {
 public:
  // The theme's colours (the lyric panel's white and red) and two presets of its own.
  enum Preset { ThemePreset = 0, BluePreset = 1, GoldPreset = 2 };
  struct Colours {
    QColor text, sweep, outline, dim;
  };
  static Colours ColoursOf(int preset);
  // Pixels at the edge where a press resizes instead of moving.
  static constexpr int kEdge = 8;
  static constexpr int kMargin = 10;
  // The sweep moves on at most this often (25 times a second): each step costs a paint and
  // a copy to the screen, and finer steps add little to a line that floats over the desktop.
  static constexpr int kSweepIntervalMs = 40;

  explicit DesktopLyrics(QWidget* parent = nullptr);

  // The current line with `sweep` (0..1) of it highlighted, and what goes beneath it: a
  // translation (smaller and dimmer) or the next line. Repaints only what changed.
  void ShowLine(const QString& line, double sweep, const QString& second, bool secondIsTranslation);
  // No lyrics: the song's title and artist, dimmed.
  void ShowSongText(const QString& title, const QString& artist);

  DesktopLyricsPlace Place() const;
  // Style and lock of `place`; its rectangle when it has one.
  void ApplyPlace(const DesktopLyricsPlace& place);
  void SetLocked(bool locked);
  bool Locked() const { return m_place.locked; }
  // Locked and shown, the small control at the window's corner that unlocks it, for a few seconds.
  void OfferUnlock();
  // That control while it is there (tests).
  QWidget* UnlockControl() const;
  // `gone` is taken away. Under Wayland the compositor keeps a window of an output that went on
  // that output's workspace, moved onto another output but out of sight: shown anew, the window
  // is placed where the user is.
  void ScreenRemoved(QScreen* gone);
  void SetFontSize(int size);
  void SetPreset(int preset);
  void SetLines(int lines);

  // Where the sweep of the current line ends, in the window's pixels (tests, benchmarks).
  int SweepRight() const { return m_sweepRight; }
  QRect LineRect(int line) const;
  QString LineText(int line) const { return line == 0 ? m_line : m_second; }
  bool Dimmed() const { return m_dimmed; }
  // How many paint events the window has had: what a tick costs.
  int Paints() const { return m_paints; }

  // The user asked for the menu at `globalPos`.
  std::function<void(const QPoint& globalPos)> menuRequested;
  // Moved, resized or restyled by the user: the place is to be kept.
  std::function<void()> placeChanged;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QFont LineFont(int line) const;
  void Relayout();
  // The lines drawn once, outline and all, in their colours and (the first line) in the sweep's:
  // a tick then only copies a strip of pixels.
  void RenderLayers();
  // One line's text drawn over a transparent ground, from the few drawn last: the next line
  // becomes the current one in the same font and colours.
  QImage LayerOf(const QString& text, const QFont& font, const QColor& fill);
  int SweepX(double sweep) const;
  // Repaints the strip between the shown end of the sweep and the one of m_sweep.
  void MoveSweep();
  Qt::Edges EdgesAt(const QPoint& pos) const;
  QSize ContentSize() const;

  DesktopLyricsPlace m_place;
  QString m_line, m_second;
  bool m_secondIsTranslation = false, m_dimmed = false;
  double m_sweep = 0;
  int m_sweepRight = 0;
  QImage m_layer[2], m_sweptLayer;
  QPoint m_layerAt[2];  // where each line's layer lies in the window
  struct CachedLayer {
    QString text;
    int pixelSize;
    QRgb fill, outline;
    qreal ratio;
    QImage image;
  };
  std::vector<CachedLayer> m_cache;
  QRectF m_textBox[2];
  QRect m_lineRect[2];
  int m_paints = 0;
  QElapsedTimer m_sweepClock;  // since the sweep last moved on screen
  QTimer m_sweepCatchUp;       // a step held back is shown when its time comes
  bool m_hover = false;
  DesktopLyricsUnlock* m_unlock = nullptr;  // a window of its own, made when first offered
  // A press of the left button: the window's geometry and the pointer then, and which edges move.
  bool m_pressed = false;
  QPoint m_pressGlobal;
  QRect m_pressGeometry;
  Qt::Edges m_pressEdges;
  // The compositor sizes the window for the user; its last size is kept once it settles.
  bool m_systemSizing = false;
  QTimer m_sizeSettled;
};
