#include "platform/LegacyEncoding.h"

namespace LegacyEncodings {

QString Name(LegacyEncoding encoding) {
  switch (encoding) {
    case LegacyEncoding::Big5:
      return QStringLiteral("Big5");
    case LegacyEncoding::Gb18030:
      return QStringLiteral("GB18030");
    case LegacyEncoding::ShiftJis:
      return QStringLiteral("Shift-JIS");
    case LegacyEncoding::EucKr:
      return QStringLiteral("EUC-KR");
    case LegacyEncoding::Windows1252:
      return QStringLiteral("windows-1252");
    case LegacyEncoding::Windows1251:
      return QStringLiteral("windows-1251");
  }
  return QString();
}

const char* IconvName(LegacyEncoding encoding) {
  switch (encoding) {
    case LegacyEncoding::Big5:
      return "BIG5-HKSCS";
    case LegacyEncoding::Gb18030:
      return "GB18030";
    case LegacyEncoding::ShiftJis:
      return "CP932";
    case LegacyEncoding::EucKr:
      return "CP949";
    case LegacyEncoding::Windows1252:
      return "CP1252";
    case LegacyEncoding::Windows1251:
      return "CP1251";
  }
  return "CP950";
}

std::optional<LegacyEncoding> FromName(QStringView name) {
  const QString n = name.trimmed().toString().toUpper().remove(u'_');
  static constexpr struct {
    const char16_t* name;
    LegacyEncoding encoding;
  } kNames[] = {
      {u"BIG5", LegacyEncoding::Big5},
      {u"BIG5-HKSCS", LegacyEncoding::Big5},
      {u"CP950", LegacyEncoding::Big5},
      {u"950", LegacyEncoding::Big5},
      {u"GB18030", LegacyEncoding::Gb18030},
      {u"GBK", LegacyEncoding::Gb18030},
      {u"GB2312", LegacyEncoding::Gb18030},
      {u"CP936", LegacyEncoding::Gb18030},
      {u"936", LegacyEncoding::Gb18030},
      {u"SHIFT-JIS", LegacyEncoding::ShiftJis},
      {u"SHIFTJIS", LegacyEncoding::ShiftJis},
      {u"SJIS", LegacyEncoding::ShiftJis},
      {u"CP932", LegacyEncoding::ShiftJis},
      {u"932", LegacyEncoding::ShiftJis},
      {u"EUC-KR", LegacyEncoding::EucKr},
      {u"EUCKR", LegacyEncoding::EucKr},
      {u"CP949", LegacyEncoding::EucKr},
      {u"UHC", LegacyEncoding::EucKr},
      {u"949", LegacyEncoding::EucKr},
      {u"WINDOWS-1252", LegacyEncoding::Windows1252},
      {u"CP1252", LegacyEncoding::Windows1252},
      {u"1252", LegacyEncoding::Windows1252},
      {u"WINDOWS-1251", LegacyEncoding::Windows1251},
      {u"CP1251", LegacyEncoding::Windows1251},
      {u"1251", LegacyEncoding::Windows1251},
  };
  for (const auto& entry : kNames)
    if (n == QStringView(entry.name)) return entry.encoding;
  return std::nullopt;
}

}  // namespace LegacyEncodings
