#include "controls/WindowText.h"

namespace WindowText {

QString LiteralTitle(const QString& title) {
  QString out = title;
  out.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  return out;
}

}  // namespace WindowText
