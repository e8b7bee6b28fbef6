#include "platform/EncodingDetector.h"

#include <uchardet/uchardet.h>

#include <QByteArray>
#include <algorithm>
#include <memory>

#include "platform/IconvDecoder.h"
#include "platform/LegacyScore.h"

namespace EncodingDetector {

namespace {

struct UchardetDeleter {
  void operator()(uchardet_t ud) const { uchardet_delete(ud); }
};
using UchardetHandle = std::unique_ptr<std::remove_pointer_t<uchardet_t>, UchardetDeleter>;

// The statistical detector's answer weighs as much as this many points for each byte above
// ASCII, up to kDetectorBytes bytes: on a title of a few characters it only tips a near tie, on a
// whole file it outweighs the odd rare character.
constexpr double kDetectorPointsPerByte = 0.5;
constexpr qsizetype kDetectorBytes = 64;
// The statistical detector says nothing worth hearing about fewer bytes above ASCII than this.
constexpr qsizetype kDetectorMinBytes = 8;
// Points lost for each byte that the encoding's core code table (without the vendors' and Hong
// Kong's extensions) cannot read: real text seldom needs the extensions, a text in another
// encoding lands in them all the time.
constexpr double kOutsideCore = 2.0;
// A long file is told from its first lines up to this many bytes: far more than the evidence
// needs, and a 10000-song playlist need not be decoded ten times over.
constexpr qsizetype kSampleBytes = 16 * 1024;
// A lead of this many points makes a confidence of one half.
constexpr double kHalfConfidenceMargin = 4.0;

int UnreadableInCore(QByteArrayView bytes, LegacyEncoding encoding) {
  const char* core = CoreCodePage(encoding);
  if (!core) return 0;
  IconvDecoder decoder(core);
  int unreadable = 0;
  decoder.Decode(bytes, &unreadable);
  return unreadable;
}

std::optional<LegacyEncoding> FromDetectorName(const QByteArray& name) {
  const QByteArray n = name.toUpper();
  if (n == "BIG5" || n == "BIG5-HKSCS" || n == "EUC-TW") return LegacyEncoding::Big5;
  if (n == "GB18030" || n == "GB2312" || n == "GBK" || n == "HZ-GB-2312") return LegacyEncoding::Gb18030;
  if (n == "SHIFT_JIS" || n == "CP932") return LegacyEncoding::ShiftJis;
  if (n == "EUC-KR" || n == "UHC" || n == "CP949") return LegacyEncoding::EucKr;
  if (n == "WINDOWS-1252" || n == "ISO-8859-1" || n == "ISO-8859-15") return LegacyEncoding::Windows1252;
  if (n == "WINDOWS-1251" || n == "ISO-8859-5" || n == "KOI8-R" || n == "IBM866" || n == "MAC-CYRILLIC")
    return LegacyEncoding::Windows1251;
  return std::nullopt;
}

std::optional<LegacyEncoding> DetectorAnswer(QByteArrayView bytes) {
  UchardetHandle ud(uchardet_new());
  if (!ud) return std::nullopt;
  if (uchardet_handle_data(ud.get(), bytes.data(), size_t(bytes.size())) != 0) return std::nullopt;
  uchardet_data_end(ud.get());
  const char* name = uchardet_get_charset(ud.get());
  return name ? FromDetectorName(QByteArray(name)) : std::nullopt;
}

}  // namespace

const char* CoreCodePage(LegacyEncoding encoding) {
  switch (encoding) {
    case LegacyEncoding::Big5:
      return "BIG5";
    case LegacyEncoding::Gb18030:
      return "GB2312";
    case LegacyEncoding::ShiftJis:
      return "SHIFT_JIS";
    case LegacyEncoding::EucKr:
      return "EUC-KR";
    default:
      return nullptr;
  }
}

EncodingGuess Detect(QByteArrayView whole, LegacyEncoding tieBreak) {
  // The sample starts at the line of the first byte above ASCII and ends at a line end, so that
  // no character is cut in two.
  QByteArrayView bytes = whole;
  if (bytes.size() > kSampleBytes) {
    const auto high = std::find_if(bytes.begin(), bytes.end(), [](char b) { return uchar(b) >= 0x80; });
    const qsizetype first = high - bytes.begin();
    if (first < bytes.size()) {
      const qsizetype lineStart = first > 0 ? bytes.first(first).lastIndexOf('\n') + 1 : 0;
      bytes = bytes.sliced(lineStart);
    }
    if (bytes.size() > kSampleBytes) {
      const qsizetype lineEnd = bytes.first(kSampleBytes).lastIndexOf('\n');
      bytes = bytes.first(lineEnd > 0 ? lineEnd : kSampleBytes);
    }
  }
  const qsizetype high = std::count_if(bytes.begin(), bytes.end(), [](char b) { return uchar(b) >= 0x80; });
  if (high == 0) return {tieBreak, 1.0};

  const std::optional<LegacyEncoding> detector =
      high >= kDetectorMinBytes ? DetectorAnswer(bytes) : std::optional<LegacyEncoding>();
  const double detectorPoints = kDetectorPointsPerByte * double(std::min(high, kDetectorBytes));

  constexpr size_t kCount = std::size(kLegacyEncodings);
  double scores[kCount];
  size_t chosen = 0;
  for (size_t i = 0; i < kCount; ++i) {
    const LegacyEncoding e = kLegacyEncodings[i];
    IconvDecoder decoder(LegacyEncodings::IconvName(e));
    scores[i] = LegacyScore::Score(decoder.Decode(bytes), e) - kOutsideCore * UnreadableInCore(bytes, e) +
                (detector == e ? detectorPoints : 0.0);
    if (scores[i] > scores[chosen] || (scores[i] == scores[chosen] && e == tieBreak)) chosen = i;
  }
  double second = -1e300;
  for (size_t i = 0; i < kCount; ++i)
    if (i != chosen) second = std::max(second, scores[i]);
  const double margin = scores[chosen] - second;
  return {kLegacyEncodings[chosen], margin / (margin + kHalfConfidenceMargin)};
}
}  // namespace EncodingDetector
