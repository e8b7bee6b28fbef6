#include <gtest/gtest.h>

#include <QUrl>

#include "platform/RawName.h"

namespace {

QByteArray Bytes(const char* s) { return QByteArray(s); }

}  // namespace

// Whatever bytes a name holds come back exactly, and valid UTF-8 reads as Qt reads it.
TEST(RawName, EveryNameComesBackAsItsBytes) {
  const struct {
    const char* bytes;
    bool utf8;  // valid UTF-8 outside the byte characters: read as QString::fromUtf8
  } cases[] = {
      {"/music/a b.mp3", true},
      {"/music/\xe5\x91\xa8\xe6\x9d\xb0\xe5\x80\xab.mp3", true},  // 周杰倫
      {"/music/\xf0\x9f\x8e\xb5.ogg", true},                      // outside the BMP
      {"/music/\xa7\x41\xa6n.mp3", false},                        // Big5 你好
      {"\xff", false},
      {"\xe4\xb8", false},                  // cut short
      {"\xc0\xaf", false},                  // overlong "/"
      {"\xed\xa0\x80", false},              // a surrogate written as UTF-8
      {"\xf4\x90\x80\x80", false},          // past U+10FFFF
      {"\xee\xbe\x80\xee\xbf\xbf", false},  // U+EF80 and U+EFFF themselves
      {"a\x80z\xe5\x91\xa8\xa7", false},
  };
  for (const auto& c : cases) {
    const QByteArray raw = Bytes(c.bytes);
    const QString name = RawName::FromBytes(raw);
    EXPECT_EQ(RawName::ToBytes(name), raw) << c.bytes;
    EXPECT_EQ(RawName::HasRawBytes(name), !c.utf8) << c.bytes;
    if (c.utf8) {
      EXPECT_EQ(name, QString::fromUtf8(raw)) << c.bytes;
    }
    // Kept as text (the database, the settings, the socket) it is still the same name.
    EXPECT_EQ(RawName::ToBytes(QString::fromUtf8(name.toUtf8())), raw) << c.bytes;
  }
}

TEST(RawName, ShownDecodesEachNameByTheLegacyRule) {
  EXPECT_EQ(RawName::Shown(RawName::FromBytes("/\xa7\x41\xa6n/\xa7\x41\xa6n.mp3")),
            QStringLiteral("/你好/你好.mp3"));
  EXPECT_EQ(RawName::Shown(QStringLiteral("/周杰倫/晴天.mp3")), QStringLiteral("/周杰倫/晴天.mp3"));
}

TEST(RawName, FileAddressesCarryTheBytes) {
  const QString path = RawName::FromBytes("/m/\xa7\x41\xa6n #1%.mp3");
  const QString url = RawName::FileUrl(path);
  EXPECT_EQ(url, QStringLiteral("file:///m/%A7A%A6n%20%231%25.mp3"));
  EXPECT_EQ(RawName::FromFileUrl(url), path);
  EXPECT_EQ(RawName::FromFileUrl(QUrl(url)), path);
  // What others write for UTF-8 names reads as before.
  EXPECT_EQ(RawName::FromFileUrl(QUrl::fromLocalFile(QStringLiteral("/m/晴天.mp3"))),
            QStringLiteral("/m/晴天.mp3"));
  EXPECT_EQ(RawName::FromFileUrl(QStringLiteral("file://localhost/m/a.mp3")), QStringLiteral("/m/a.mp3"));
  EXPECT_TRUE(RawName::FromFileUrl(QStringLiteral("http://host/a.mp3")).isEmpty());
}
