#include "platform/LegacyScore.h"

#include <algorithm>
#include <iterator>

#include "platform/HanTables.h"

namespace LegacyScore {

namespace {

#include "platform/CommonHanData.inc"

// What one character adds to the score. A character that a decoding in the wrong code page
// produces all the time (a rare Han character, a symbol from the middle of a code table, a letter
// of another script) costs more than a real text of that script would ever lose by it.
constexpr double kUnreadable = -8.0;
constexpr double kPrivateUse = -6.0;
constexpr double kRareHan = -4.0;
constexpr double kVeryCommonHan = 3.0;
constexpr double kCommonHan = 1.2;
constexpr double kUncommonHan = -0.5;
constexpr double kOtherScriptForm = -1.5;  // a Traditional form in GB18030, kana outside Shift-JIS
constexpr double kKana = 3.0;
constexpr double kOutOfScript = -1.5;
constexpr double kLetterInWord = 1.5;

bool In(char16_t c, char16_t first, char16_t last) { return c >= first && c <= last; }
bool IsAsciiLetter(char16_t c) { return In(c, u'a', u'z') || In(c, u'A', u'Z'); }
bool IsHan(char16_t c) { return In(c, 0x4E00, 0x9FFF); }

bool IsLatinLetter(char16_t c) {
  if (In(c, 0x00C0, 0x00FF)) return c != 0x00D7 && c != 0x00F7;
  return c == 0x0152 || c == 0x0153 || c == 0x0160 || c == 0x0161 || c == 0x0178 || c == 0x017D ||
         c == 0x017E;
}

bool IsCyrillicLetter(char16_t c) { return In(c, 0x0400, 0x045F) || c == 0x0490 || c == 0x0491; }
bool IsCyrillicUpper(char16_t c) { return In(c, 0x0400, 0x042F) || c == 0x0490; }

// Punctuation that Western and Cyrillic texts use: the typographic quotes and dashes, the
// ellipsis, the euro and number signs, guillemets, the degree and copyright signs.
bool IsTextPunctuation(char16_t c) {
  static constexpr char16_t kMarks[] = {0x00A0, 0x00A9, 0x00AB, 0x00AE, 0x00B0, 0x00B4, 0x00B7,
                                        0x00BB, 0x00BF, 0x00A1, 0x2013, 0x2014, 0x2018, 0x2019,
                                        0x201C, 0x201D, 0x201E, 0x2022, 0x2026, 0x20AC, 0x2116};
  return std::find(std::begin(kMarks), std::end(kMarks), c) != std::end(kMarks);
}

double HanScore(char16_t c, LegacyEncoding encoding) {
  switch (encoding) {
    case LegacyEncoding::Big5: {
      const int cls = TraditionalClass(c);
      return cls == 2 ? kVeryCommonHan : cls == 1 ? kCommonHan : kUncommonHan;
    }
    case LegacyEncoding::Gb18030: {
      const int cls = SimplifiedClass(c);
      if (cls > 0) return cls == 2 ? kVeryCommonHan : kCommonHan;
      return HanTables::Simplified(c) != c ? kOtherScriptForm : kUncommonHan;
    }
    case LegacyEncoding::ShiftJis: {
      const int cls = std::max(SimplifiedClass(c), TraditionalClass(c));
      if (cls == 2) return kVeryCommonHan - 0.5;
      return cls == 1 || IsJapaneseKanji(c) ? kCommonHan : kUncommonHan;
    }
    default:  // Hanja: rare in Korean titles and lyrics of today
      return SimplifiedClass(c) > 0 || TraditionalClass(c) > 0 ? 0.3 : -1.0;
  }
}

double HangulScore(char16_t c) {
  if (std::binary_search(std::begin(kCommonHangul), std::end(kCommonHangul), c)) return 3.0;
  // Syllables without a final consonant, or with one of the frequent ones, make up most of real
  // Korean; the code table holds every combination in equal measure.
  switch ((c - 0xAC00) % 28) {
    case 0:
      return 1.5;
    case 1:   // ㄱ
    case 4:   // ㄴ
    case 8:   // ㄹ
    case 16:  // ㅁ
    case 17:  // ㅂ
    case 21:  // ㅇ
      return 0.5;
    default:
      return -0.5;
  }
}

double CjkScore(char16_t c, LegacyEncoding encoding) {
  const bool japanese = encoding == LegacyEncoding::ShiftJis;
  if (c == 0xFFFD) return kUnreadable;
  if (In(c, 0xE000, 0xF8FF)) return kPrivateUse;
  if (IsHan(c)) return HanScore(c, encoding);
  if (In(c, 0x3400, 0x4DBF) || In(c, 0xF900, 0xFAFF) || In(c, 0xD800, 0xDFFF)) return kRareHan;
  if (In(c, 0x3041, 0x309F)) return japanese ? kKana : kOtherScriptForm - 0.5;
  if (In(c, 0x30A0, 0x30FF)) return japanese ? kKana - 0.5 : kOtherScriptForm - 0.5;
  if (In(c, 0xFF61, 0xFF9F)) return -0.3;  // half-width katakana: every stray byte A1-DF in Shift-JIS
  if (In(c, 0xAC00, 0xD7A3)) return encoding == LegacyEncoding::EucKr ? HangulScore(c) : kOutOfScript;
  if (In(c, 0x3130, 0x318F)) return -0.5;  // lone jamo
  if (In(c, 0x3000, 0x303F)) return 0.5;   // CJK punctuation
  if (In(c, 0xFF01, 0xFF5E)) return 0.3;   // full-width ASCII
  if (In(c, 0x2010, 0x203B)) return 0.1;
  return kOutOfScript;
}

double WesternScore(char16_t prev, char16_t c, char16_t next) {
  if (c == 0xFFFD) return kUnreadable;
  if (IsLatinLetter(c)) {
    // A real Western name has an accented letter here and there inside words ("Motörhead"); a CJK
    // or Cyrillic text read as windows-1252 gives runs of them.
    const bool asciiBeside = IsAsciiLetter(prev) || IsAsciiLetter(next);
    const bool accentedBeside = IsLatinLetter(prev) || IsLatinLetter(next);
    if (asciiBeside) return accentedBeside ? 0.5 : kLetterInWord;
    return accentedBeside ? -1.0 : 0.0;
  }
  if (IsTextPunctuation(c) || In(c, 0x00B2, 0x00B3) || In(c, 0x00BC, 0x00BE)) return 0.0;
  return -1.0;
}

// Letters of Serbian, Macedonian and Belarusian that Russian and Ukrainian texts do not use;
// windows-1251 puts them where CJK bytes fall all the time.
bool IsRareCyrillic(char16_t c) {
  if (In(c, 0x0402, 0x040F)) return c != 0x0404 && c != 0x0406 && c != 0x0407;
  if (In(c, 0x0452, 0x045F)) return c != 0x0454 && c != 0x0456 && c != 0x0457;
  return false;
}

double CyrillicScore(char16_t prev, char16_t c, char16_t next) {
  if (c == 0xFFFD) return kUnreadable;
  if (IsCyrillicLetter(c)) {
    if (IsAsciiLetter(prev) || IsAsciiLetter(next)) return -2.0;  // one word in two scripts
    if (IsRareCyrillic(c)) return kOutOfScript;
    const bool prevLetter = IsCyrillicLetter(prev),
               nextLower = IsCyrillicLetter(next) && !IsCyrillicUpper(next);
    if (IsCyrillicUpper(c)) {
      // Words start with a capital or are capitals throughout; a capital after a small letter is
      // how random bytes look.
      if (!prevLetter) return nextLower ? 1.2 : 0.3;
      if (!IsCyrillicUpper(prev)) return -3.0;
      return nextLower ? -1.0 : 0.3;
    }
    return prevLetter ? 1.2 : 0.8;
  }
  if (IsTextPunctuation(c)) return 0.0;
  return -1.0;
}

}  // namespace

int SimplifiedClass(char16_t c) {
  const auto* end = std::end(kCommonSimplified);
  const auto* it = std::lower_bound(std::begin(kCommonSimplified), end, c,
                                    [](const char16_t(&entry)[2], char16_t v) { return entry[0] < v; });
  return it != end && (*it)[0] == c ? int((*it)[1]) : 0;
}

int TraditionalClass(char16_t c) { return SimplifiedClass(HanTables::Simplified(c)); }

bool IsJapaneseKanji(char16_t c) {
  return std::binary_search(std::begin(kJapaneseKanji), std::end(kJapaneseKanji), c);
}

double Score(const QString& decoded, LegacyEncoding encoding) {
  double score = 0.0;
  const qsizetype n = decoded.size();
  const char16_t* s = reinterpret_cast<const char16_t*>(decoded.utf16());
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = s[i];
    if (c < 0x80) {
      if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') score -= 2.0;
      continue;
    }
    const char16_t prev = i > 0 ? s[i - 1] : u' ', next = i + 1 < n ? s[i + 1] : u' ';
    switch (encoding) {
      case LegacyEncoding::Windows1252:
        score += WesternScore(prev, c, next);
        break;
      case LegacyEncoding::Windows1251:
        score += CyrillicScore(prev, c, next);
        break;
      default:
        score += CjkScore(c, encoding);
        break;
    }
  }
  return score;
}

}  // namespace LegacyScore
