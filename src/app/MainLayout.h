#pragma once
// The main window's layout as arithmetic: where each area goes for a client size, and the window
// placement kept in Setting.ini in twips. No widgets here, so the rules can be checked alone.

#include <QRect>
#include <QRectF>
#include <array>

namespace MainLayout {

// Minimum outer size of the main window in twips.
constexpr int MinWidthTwips = 8500;
constexpr int MinHeightTwips = 7000;

// The areas the layout places. Values from the previous pass are read where the rules read them
// (the tab strip follows the old seek bar, the list frame its own old top), so the caller keeps
// the result and passes it back in on the next pass.
struct Areas {
  QRectF picMain{10, 3, 499, 22};
  QRectF Shape2{10, 28, 580, 133};
  QRectF picSong{12, 30, 576, 129};
  QRectF picTabs{10, 185, 580, 25};
  QRectF Shape3{10, 212, 580, 200};
  QRectF picPlayList{12, 214, 576, 196};
  QRectF picSliderH{10, 166, 474, 15};
  QRectF picSliderVolH{489, 166, 101, 15};
  std::array<QRectF, 12> cmdPlay{};  // buttons 0..11
  QRectF Shape1{10, 0, 242.25, 22};
  QRectF picSearch{12, 4, 238.25, 14};
  QRectF picBarSize{0, 0, 10, 17};
};

// The design sizes of the buttons (0..7 transport, 8..11 window buttons).
QRectF DesignButton(int index);
Areas DesignAreas();

// One pass of the layout for a client area of w × h pixels.
void Layout(Areas& a, double w, double h);

// Twips per pixel for a screen of `dpi` dots per inch.
inline double TwipsPerPixel(double dpi) { return 1440.0 / (dpi > 0 ? dpi : 96.0); }
// The fewest whole pixels that are not less than `twips`: a window of the minimum size must not
// come out a fraction of a pixel narrower than it at a DPI where the twips do not divide evenly.
int MinimumPixels(double twips, double twipsPerPixel);

// The placement read from Setting.ini, applied to a window whose design geometry (twips) is
// `current`, on a screen of screenW × screenH twips. Returns the new geometry in twips.
struct PlacementIni {
  QString width, height, top, left;  // raw texts; defaults "3500", "3500", "100", "100"
};
// With a `minimum` (twips), a smaller stored size is raised to it before the window is centred,
// so that a centred window is centred on the size it will have.
QRectF RestorePlacement(const QRectF& current, double screenW, double screenH, const PlacementIni& ini,
                        const QSizeF& minimum = QSizeF());
// A window (pixels) that does not fit the available `area` is shrunk to it and moved onto it; a
// window that fits is left where it is.
QRect FitToArea(const QRect& window, const QRect& area);
// The outer size after the minimum is enforced (twips).
QSizeF EnforceMinimum(const QSizeF& size);

}  // namespace MainLayout
