#include "platform/HanTables.h"

#include <algorithm>
#include <iterator>

namespace {
#include "platform/HanTablesData.inc"
}  // namespace

namespace HanTables {

char16_t Simplified(char16_t c) {
  if (c < kTraditionalSimplified[0][0]) return c;
  const auto* end = std::end(kTraditionalSimplified);
  const auto* it = std::lower_bound(std::begin(kTraditionalSimplified), end, c,
                                    [](const char16_t(&pair)[2], char16_t v) { return pair[0] < v; });
  return (it != end && (*it)[0] == c) ? (*it)[1] : c;
}

std::string_view Pinyin(char16_t c) {
  if (c < kPinyinFirst || c > kPinyinLast) return {};
  return kSyllables[kPinyin[c - kPinyinFirst]];
}

}  // namespace HanTables
