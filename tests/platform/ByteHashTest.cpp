#include <gtest/gtest.h>

#include <set>

#include "platform/ByteHash.h"

// However a stream is cut into pieces, its hash is that of the whole; and the hash tells apart
// streams that differ in one byte, in length, or only in their last partial stripe.
TEST(ByteHash, PiecesHashAsTheWholeAndNearStreamsDiffer) {
  QByteArray bytes;
  for (int i = 0; i < 1000; ++i) bytes.append(char((i * 131 + 7) & 0xFF));
  const std::uint64_t whole = ByteHash::Of(bytes);
  const int cuts[][3] = {{0, 0, 0}, {1, 2, 3}, {31, 32, 33}, {5, 64, 900}, {999, 999, 999}, {500, 500, 1000}};
  for (const auto& c : cuts) {
    ByteHash h;
    h.Add(bytes.constData(), c[0]);
    h.Add(bytes.constData() + c[0], c[1] - c[0]);
    h.Add(bytes.constData() + c[1], c[2] - c[1]);
    h.Add(bytes.constData() + c[2], bytes.size() - c[2]);
    EXPECT_EQ(h.Value(), whole) << c[0] << " " << c[1] << " " << c[2];
    EXPECT_EQ(h.Size(), bytes.size());
  }
  std::set<std::uint64_t> seen = {whole, ByteHash::Of(QByteArray()), ByteHash::Of(QByteArray(1, '\0')),
                                  ByteHash::Of(QByteArray(2, '\0'))};
  for (const int at : {0, 31, 32, 500, 999}) {
    QByteArray other = bytes;
    other[at] = char(other[at] ^ 1);
    seen.insert(ByteHash::Of(other));
  }
  seen.insert(ByteHash::Of(bytes.left(999)));
  seen.insert(ByteHash::Of(bytes.left(992)));
  EXPECT_EQ(seen.size(), 4u + 5u + 2u);
}
