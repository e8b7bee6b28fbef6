#include "info/LyricFont.h"

namespace modLrc {

QFont LyricFont() {
  QFont f(QStringLiteral("Tahoma"));
  f.setPointSizeF(12);
  f.setBold(true);
  return f;
}

QFont TranslationFont() {
  QFont f(QStringLiteral("Tahoma"));
  f.setPointSizeF(9);
  return f;
}

}  // namespace modLrc
