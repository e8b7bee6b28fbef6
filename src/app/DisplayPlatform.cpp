#include "app/DisplayPlatform.h"

namespace DisplayPlatform {

QByteArray Choose(const QByteArray& chosen, const QByteArray& waylandDisplay) {
  if (!chosen.isEmpty() || waylandDisplay.isEmpty()) return {};
  return QByteArrayLiteral("wayland;xcb");
}

}  // namespace DisplayPlatform
