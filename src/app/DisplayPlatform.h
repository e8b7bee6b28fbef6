#pragma once
// The toolkit's display platform, chosen before the toolkit starts. Qt 6.4 takes X11 unless the
// session says Wayland through XDG_SESSION_TYPE, and under GNOME it takes X11 even then, for the
// title bars a Wayland compositor there does not draw; the player draws its own, so a Wayland
// session gets the Wayland platform, with X11 (XWayland) as the fallback when the platform
// plug-in is missing.

#include <QByteArray>

namespace DisplayPlatform {

// The value for QT_QPA_PLATFORM, or empty to leave it: `chosen` is what the user set there,
// `waylandDisplay` the session's WAYLAND_DISPLAY.
QByteArray Choose(const QByteArray& chosen, const QByteArray& waylandDisplay);

}  // namespace DisplayPlatform
