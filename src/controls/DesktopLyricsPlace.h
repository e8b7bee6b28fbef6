#pragma once
// Where the desktop lyrics window stands and how it looks, remembered per screen layout: the
// layout's key, the stored text of one place, and keeping a place on a screen that is there.

#include <QList>
#include <QRect>
#include <QString>

struct DesktopLyricsPlace {
  static constexpr int kMinFontSize = 12;
  static constexpr int kMaxFontSize = 72;
  static constexpr int kDefaultFontSize = 28;
  static constexpr int kMinWidth = 200;
  static constexpr int kMinHeight = 40;
  // How much of the window must stay on a screen to be found and grabbed there.
  static constexpr int kVisibleMargin = 40;

  QRect rect;  // empty: not placed yet
  bool locked = false;
  int fontSize = kDefaultFontSize;
  int preset = 0;  // DesktopLyrics::Preset
  int lines = 2;   // 1 or 2

  // "x,y,w,h,locked,fontSize,preset,lines"; a text that does not read gives the defaults.
  QString Format() const;
  static DesktopLyricsPlace Parse(const QString& text);

  // The same screens in any order give the same key.
  static QString LayoutKey(const QList<QRect>& screens);
  // `rect` when enough of it lies on one of `screens`; otherwise the same size (no larger than
  // the first screen) at the bottom centre of the first screen, the primary one.
  static QRect KeptOnScreen(const QRect& rect, const QList<QRect>& screens);
  // Where a window not placed yet opens: `size` at the bottom centre of `screen`.
  static QRect Default(const QSize& size, const QRect& screen);
};
