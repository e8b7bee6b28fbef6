#pragma once
// Search folding: NFKC case folding, then hiragana to katakana and Traditional to Simplified Chinese
// (character by character), so that a search ignores letter case, full-width/half-width, kana type
// and Chinese script (but not accents).

#include <QString>

namespace TextFold {

QString Fold(const QString& text);

}  // namespace TextFold
