// A song record's positions and lengths in Database.db: past 2^31 bytes they come back whole,
// a reader that knows only the older layout finds none of them negative, and a record that needs
// no more than 31 bits is stored byte for byte as before.

#include <gtest/gtest.h>

#include <QtEndian>

#include "storage/ModDatabase.h"

namespace {

constexpr std::int64_t kSecond = 176400;

// One playlist holding `records`, as a save writes it.
QByteArray FileOf(const QByteArray& records) {
  return QByteArray::fromHex(
             "0100"
             "0000"
             "ffffffff") +
         records + char(0xFF);
}

// The first song read back from a file holding `records`; null when there is none.
ItemPtr FirstSong(const QByteArray& records) {
  const ModDatabase::Contents c = ModDatabase::Parse(FileOf(records), {});
  return c.Playlists.empty() || c.Playlists[0].Items.empty() ? nullptr : c.Playlists[0].Items[0];
}

std::int32_t I32At(const QByteArray& b, int at) { return qFromLittleEndian<qint32>(b.constData() + at); }

}  // namespace

TEST(DatabaseNumbers, PositionsPast2To31ComeBackWhole) {
  const struct {
    const char* what;
    std::int64_t offset, length;
    bool wide;
  } cases[] = {
      {"an audiobook's late chapter", 203 * 60 * kSecond, 7 * 3600 * kSecond, true},
      {"past 2^32 bytes", 7 * 3600 * kSecond, 9 * 3600 * kSecond, true},
      {"the largest kept", clsItem::MaxPosition - 3, clsItem::MaxPosition, true},
      {"the largest 31-bit position", 1000, 0x7FFFFFFF, false},
      {"a CD", 33603024, 100000000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clsItem it;
    it.Tag = it.Cue = true;
    it.File = QStringLiteral("/a.flac");
    it.Offset = c.offset;
    it.Length = c.length;
    it.Time = float(c.length - c.offset);
    it.Tlong2 = 7;
    QByteArray rec;
    ModDatabase::PutItemToFile(rec, it);
    EXPECT_EQ(quint8(rec[0]), c.wide ? 0x13 : 0x03);
    EXPECT_EQ(rec.size(), ModDatabase::kRecordFixedBytes + 14);
    // Time, Offset and Length as a reader of the older layout takes them.
    for (int at : {1, 5, 9}) EXPECT_GE(I32At(rec, at), 0) << at;
    if (!c.wide) {
      EXPECT_EQ(I32At(rec, 5), c.offset);
      EXPECT_EQ(I32At(rec, 9), c.length);
      EXPECT_EQ(I32At(rec, 21), 0);  // Tlong1 as it was
    }
    const ItemPtr back = FirstSong(rec);
    ASSERT_TRUE(back);
    const clsItem& r = *back;
    EXPECT_EQ(r.Offset, c.offset);
    EXPECT_EQ(r.Length, c.length);
    EXPECT_EQ(r.Time, it.Time);
    EXPECT_EQ(r.Tlong1, 0);
    EXPECT_EQ(r.Tlong2, 7);
    EXPECT_TRUE(r.Tag && r.Cue && !r.Http);

    // Saved again by a reader of the older layout, which keeps the numbers but not bit 4: the
    // positions come back as the low 31 bits, never negative.
    QByteArray old = rec;
    old[0] = char(quint8(old[0]) & 0x07);
    const ItemPtr o = FirstSong(old);
    EXPECT_EQ(o->Offset, c.offset & 0x7FFFFFFF);
    EXPECT_EQ(o->Length, c.length & 0x7FFFFFFF);
  }
}

TEST(DatabaseNumbers, NoLengthReadsNegative) {
  // Older versions stored a negative Time and FileSize for a sheet whose audio did not open.
  clsItem it;
  it.File = QStringLiteral("/a.flac");
  QByteArray rec;
  ModDatabase::PutItemToFile(rec, it);
  qToLittleEndian<qint32>(-33516000, rec.data() + 1);
  qToLittleEndian<qint32>(-33516000, rec.data() + 13);
  const ItemPtr r = FirstSong(rec);
  EXPECT_EQ(r->Time, 0.0f);
  EXPECT_EQ(r->FileSize, 0);
  // A position beyond what a record keeps is kept at the largest.
  it.Offset = clsItem::MaxPosition + 5;
  rec.clear();
  ModDatabase::PutItemToFile(rec, it);
  EXPECT_EQ(FirstSong(rec)->Offset, clsItem::MaxPosition);
}
