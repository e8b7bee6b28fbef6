// The legacy-encoding detector on raw bytes: whatever the bytes, it names one of its encodings
// with a confidence in [0, 1], a choice of that encoding reads them the same way, and valid
// UTF-8 is never touched. The same bytes as the file of chosen encodings read back as written.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/EncodingDetector.h"
#include "platform/LegacyEncoding.h"
#include "platform/LegacyText.h"
#include "storage/EncodingChoices.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  LegacyText::SetCodePage(LegacyText::kCodePageAuto);
  const EncodingGuess guess = EncodingDetector::Detect(bytes);
  if (!(guess.confidence >= 0.0 && guess.confidence <= 1.0)) __builtin_trap();
  QHash<QString, QString> choices = EncodingChoices::Parse(bytes);
  choices.removeIf([](const auto& entry) { return entry.key().contains(u'\r'); });  // not kept
  if (EncodingChoices::Parse(EncodingChoices::Serialize(choices)) != choices) __builtin_trap();

  const LegacyText::Decoded detected = LegacyText::DecodeDetailed(bytes);
  if (LegacyText::IsValidUtf8(bytes)) {
    if (!detected.encoding.isEmpty() || detected.text != QString::fromUtf8(bytes)) __builtin_trap();
    return 0;
  }
  if (detected.encoding != LegacyEncodings::Name(guess.encoding)) __builtin_trap();
  if (LegacyText::DecodeDetailed(bytes, detected.encoding).text != detected.text) __builtin_trap();
  return 0;
}
