#include "platform/PinyinSpelling.h"

#include "platform/HanTables.h"

namespace PinyinSpelling {

QByteArray QueryLetters(const QString& folded) {
  QByteArray letters;
  letters.reserve(folded.size());
  for (QChar c : folded) {
    const char16_t u = c.unicode();
    if (u >= 'a' && u <= 'z')
      letters += char(u);
    else if (u != ' ')
      return QByteArray();
  }
  return letters;
}

bool AppendField(QStringView folded, QByteArray& out) {
  bool han = false;
  for (QChar c : folded)
    if (!HanTables::Pinyin(c.unicode()).empty()) {
      han = true;
      break;
    }
  if (!han) return false;
  QString full, initials;
  full.reserve(folded.size() * 4);
  initials.reserve(folded.size());
  for (QChar c : folded) {
    if (c == u' ') continue;
    const std::string_view syllable = HanTables::Pinyin(c.unicode());
    if (syllable.empty()) {
      // Surrogate halves go together, so the UTF-8 below stays whole.
      full += c;
      initials += c;
      continue;
    }
    for (char letter : syllable) full += QLatin1Char(letter);
    initials += QLatin1Char(syllable.front());
  }
  out += full.toUtf8();
  out += '\0';
  out += initials.toUtf8();
  out += '\0';
  return true;
}

}  // namespace PinyinSpelling
