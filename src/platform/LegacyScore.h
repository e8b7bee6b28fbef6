#pragma once
// How much a decoding looks like real text of its encoding's script: common Han characters of
// that script (Traditional for Big5, Simplified for GB18030), kana for Shift-JIS, Hangul for
// EUC-KR, letters inside words for the Western and Cyrillic code pages; rare, private-use,
// unreadable and out-of-script characters count against it. Strong on texts of a few characters,
// where a statistical detector has too little to go on.

#include <QString>

#include "platform/LegacyEncoding.h"

namespace LegacyScore {

// The score of `decoded`, the text of some bytes read in `encoding`; 0 for plain ASCII, higher is
// likelier. Comparable between the encodings of one byte string.
double Score(const QString& decoded, LegacyEncoding encoding);

// 2 for a very common Han character of Simplified Chinese, 1 for a common one, 0 otherwise.
int SimplifiedClass(char16_t c);
// The same for Traditional Chinese (through the character's Simplified form).
int TraditionalClass(char16_t c);
// True for a frequent kanji in a Japanese-only form.
bool IsJapaneseKanji(char16_t c);

}  // namespace LegacyScore
