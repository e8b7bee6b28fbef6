#pragma once
// Search folding: NFKC case folding, then hiragana to katakana, so that a search ignores letter
// case, full-width/half-width and kana type (but not accents).

#include <QString>

namespace TextFold {

QString Fold(const QString& text);

}  // namespace TextFold
