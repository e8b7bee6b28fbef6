#pragma once
// The legacy encodings that text without a byte-order mark may be in, and their names.

#include <QString>
#include <QStringView>
#include <optional>

enum class LegacyEncoding { Big5, Gb18030, ShiftJis, EucKr, Windows1252, Windows1251 };

// Every encoding, Big5 first: the player's users read Traditional Chinese, so Big5 wins a tie.
inline constexpr LegacyEncoding kLegacyEncodings[] = {
    LegacyEncoding::Big5,  LegacyEncoding::Gb18030,     LegacyEncoding::ShiftJis,
    LegacyEncoding::EucKr, LegacyEncoding::Windows1252, LegacyEncoding::Windows1251,
};

namespace LegacyEncodings {

// "Big5", "GB18030", "Shift-JIS", "EUC-KR", "windows-1252", "windows-1251".
QString Name(LegacyEncoding encoding);
// The iconv name of the superset that files of that name hold in practice (HKSCS for Big5,
// Microsoft's extensions for Shift-JIS and EUC-KR).
const char* IconvName(LegacyEncoding encoding);
// One of the names above, an iconv name of one of them or a Windows code page number ("950",
// "CP936"), any case; nothing for other names.
std::optional<LegacyEncoding> FromName(QStringView name);

}  // namespace LegacyEncodings
