#pragma once
// The small control that unlocks the desktop lyrics. Locked, the lyrics let every click through,
// so the control is a window of its own at their corner that takes clicks; it shows when the
// user looks for it (a menu's desktop lyrics entry under the pointer, the lock just chosen) and
// goes again after a few seconds without use.

#include <QTimer>
#include <QWidget>
#include <functional>

class DesktopLyricsUnlock : public QWidget {
 public:
  // How long the control stays without the pointer on it.
  static constexpr int kShownMs = 4000;

  // `lyrics`: the window it belongs to, which it stands by and goes with.
  explicit DesktopLyricsUnlock(QWidget* lyrics);

  // Shows the control at the top right corner of `lyrics` (within it, so that it is on the same
  // screen) for kShownMs more.
  void Offer(const QRect& lyrics);

  std::function<void()> clicked;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QString Text() const;

  QTimer m_hide;
  bool m_hover = false, m_pressed = false;
};
