#include <gtest/gtest.h>

#include "platform/IniFile.h"
#include "platform/ModSetting.h"

TEST(LeadingNumber, ParsesLikeTheLanguageAndRoundsHalvesToEven) {
  struct Case {
    const char* text;
    int expected;
  } cases[] = {
      {"", 0},       {"abc", 0}, {"  42", 42}, {"42abc", 42}, {"-7", -7}, {"+3", 3},
      {"2.5", 2},    {"3.5", 4}, {"-2.5", -2}, {"0.5", 0},    {"1.5", 2}, {"12000", 12000},
      {"1e3", 1000}, {"1e", 1},  {"7 8", 7},   {".5", 0},     {"-", 0},   {"99999999999", 2147483647},
  };
  for (const Case& c : cases) EXPECT_EQ(ModSetting::LeadingInt(c.text), c.expected) << c.text;
}

TEST(IniFile, DamagedTextReadsWhatItCan) {
  struct Case {
    QByteArray bytes;
    const char* section;
    const char* key;
    const char* expected;  // null: missing
  } cases[] = {
      {QByteArray("[Setting]\r\nVis=1\r\n"), "Setting", "Vis", "1"},
      {QByteArray("[Setting]\nVis=1"), "Setting", "Vis", "1"},                // no final line end
      {QByteArray("[Setting\nVis=1\n"), "Setting", "Vis", "1"},               // missing ]
      {QByteArray("[Setting]\nV\0s=1\nVis=2\n", 22), "Setting", "Vis", "2"},  // NUL byte
      {QByteArray("Vis=1\n[Setting]\n"), "Setting", "Vis", nullptr},          // key before any section
      {QByteArray("[Setting]\nVis = 5 \nVis=6\n"), "Setting", "Vis", "5"},    // first wins, trimmed
      {QByteArray("[Setting]\nVis=\n"), "Setting", "Vis", ""},
      {QByteArray("[A]\nk=1\n[B]\nk=2\n"), "b", "K", "2"},
  };
  for (const Case& c : cases) {
    IniFile ini = IniFile::Parse(c.bytes);
    QString v = ini.Value(c.section, c.key);
    if (c.expected)
      EXPECT_EQ(v, QString(c.expected)) << c.bytes.toStdString();
    else
      EXPECT_TRUE(v.isNull()) << c.bytes.toStdString();
  }
}

TEST(IniFile, LongValuesAreCutTo256CharactersOnReading) {
  QByteArray line = "[S]\nK=" + QByteArray(10000, 'x') + "\n";
  IniFile ini = IniFile::Parse(line);
  EXPECT_EQ(ini.Value("S", "K").size(), 256);
}

TEST(IniFile, Utf16FilesWithTheirMarkAreRead) {
  const QString text = QStringLiteral("[Setting]\r\nFolderPath=/音樂/\r\nVis=1\r\nNul=a\0b\r\n");
  QByteArray le("\xFF\xFE"), be("\xFE\xFF");
  for (QChar c : text) {
    const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
    le.append(lo).append(hi);
    be.append(hi).append(lo);
  }
  struct Case {
    const char* what;
    QByteArray bytes;
  } cases[] = {{"little-endian", le}, {"big-endian", be}, {"odd last byte", le + "\x41"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const IniFile ini = IniFile::Parse(c.bytes);
    EXPECT_EQ(ini.Value("Setting", "FolderPath"), QStringLiteral("/音樂/"));
    EXPECT_EQ(ini.Value("Setting", "Vis"), "1");
    EXPECT_EQ(ini.Value("Setting", "Nul"), "a b");  // NUL reads as a space, as in 8-bit files
  }
}
