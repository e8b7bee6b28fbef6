#include "platform/TextFold.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "platform/HanTables.h"

namespace TextFold {

QString Fold(const QString& text) {
  if (text.isEmpty()) return QString();
  UErrorCode status = U_ZERO_ERROR;
  static const icu::Normalizer2* nfkcCf = icu::Normalizer2::getNFKCCasefoldInstance(status);
  if (!nfkcCf) return text.toCaseFolded();

  // Plain ASCII needs no normaliser: case folding is then just lower case.
  bool ascii = true;
  for (QChar c : text)
    if (c.unicode() >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) return text.toLower();

  status = U_ZERO_ERROR;
  icu::UnicodeString src(false, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
  icu::UnicodeString folded = nfkcCf->normalize(src, status);
  if (U_FAILURE(status)) return text.toCaseFolded();
  QString out(reinterpret_cast<const QChar*>(folded.getBuffer()), folded.length());
  // Hiragana to katakana, so that either kana type finds the other; Traditional to Simplified,
  // so that either script finds the other.
  for (QChar& c : out) {
    char16_t u = c.unicode();
    if ((u >= 0x3041 && u <= 0x3096) || u == 0x309D || u == 0x309E)
      c = QChar(char16_t(u + 0x60));
    else if (u >= 0x3400)
      c = QChar(HanTables::Simplified(u));
  }
  return out;
}

}  // namespace TextFold
