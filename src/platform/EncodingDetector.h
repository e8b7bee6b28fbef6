#pragma once
// Tells which legacy encoding a text without a byte-order mark is in, from its own bytes: a
// statistical detector (uchardet), strong on long texts, together with the script score of
// LegacyScore, strong on short ones.

#include <QByteArrayView>

#include "platform/LegacyEncoding.h"

struct EncodingGuess {
  LegacyEncoding encoding = LegacyEncoding::Big5;
  // How far the chosen encoding is ahead of the next best, from 0 (a tie) towards 1.
  double confidence = 0.0;
};

namespace EncodingDetector {

// The likeliest encoding of `bytes` (meant for text that is not valid UTF-8); `tieBreak` wins
// when it scores as high as the best.
EncodingGuess Detect(QByteArrayView bytes, LegacyEncoding tieBreak = LegacyEncoding::Big5);

// The iconv name of the encoding's core code table, without the vendors' and Hong Kong's
// extensions (a real text seldom needs them); null for the single-byte code pages.
const char* CoreCodePage(LegacyEncoding encoding);

}  // namespace EncodingDetector
