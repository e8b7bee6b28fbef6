#include "info/LyricFont.h"

namespace modLrc {

QFont LyricFont() {
  QFont f(QStringLiteral("Tahoma"));
  f.setPointSizeF(12);
  f.setBold(true);
  return f;
}

}  // namespace modLrc
