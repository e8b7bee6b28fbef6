#include "platform/ModSetting.h"

#include <cmath>
#include <cstdint>

namespace ModSetting {

double LeadingNumber(const QString& text) {
  qsizetype i = 0, n = text.size();
  while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
  qsizetype start = i;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) ++i;
  qsizetype digits = 0;
  while (i < n && text[i].isDigit() && text[i].unicode() < 128) ++i, ++digits;
  if (i < n && text[i] == u'.') {
    ++i;
    while (i < n && text[i].unicode() < 128 && text[i].isDigit()) ++i, ++digits;
  }
  if (digits == 0) return 0.0;
  // An exponent counts only when digits follow it.
  if (i < n && (text[i] == u'e' || text[i] == u'E')) {
    qsizetype j = i + 1;
    if (j < n && (text[j] == u'+' || text[j] == u'-')) ++j;
    qsizetype expStart = j;
    while (j < n && text[j].unicode() < 128 && text[j].isDigit()) ++j;
    if (j > expStart) i = j;
  }
  bool ok = false;
  double v = text.mid(start, i - start).toDouble(&ok);
  return ok ? v : 0.0;
}

int LeadingInt(const QString& text) {
  double v = std::nearbyint(LeadingNumber(text));  // the default rounding mode: halves to even
  if (v < -2147483648.0) return INT32_MIN;
  if (v > 2147483647.0) return INT32_MAX;
  return int(v);
}

}  // namespace ModSetting
