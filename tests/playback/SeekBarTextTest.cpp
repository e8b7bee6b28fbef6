#include <gtest/gtest.h>

#include "playback/SeekBarText.h"

namespace {

// One text asked for again and again: it follows every change of a shown second, of the time and
// of the length, rounded as the time texts are (halves to even), and is the same text otherwise.
TEST(SeekBarText, FollowsEachShownSecondOfTheTimeAndTheLength) {
  SeekBarText text;
  const struct {
    double at, length;
    const char* shown;
  } steps[] = {
      {0.0, 0.0, "0:00 / 0:00"},    {0.0, 185.2, "0:00 / 3:05"},     {0.49, 185.2, "0:00 / 3:05"},
      {0.5, 185.2, "0:00 / 3:05"},  {0.51, 185.2, "0:01 / 3:05"},    {1.5, 185.2, "0:02 / 3:05"},
      {2.5, 185.2, "0:02 / 3:05"},  {59.6, 185.2, "1:00 / 3:05"},    {59.6, 185.6, "1:00 / 3:06"},
      {-3.0, 185.6, "0:00 / 3:06"}, {125.0, 4000.0, "2:05 / 66:40"}, {1.0, 185.6, "0:01 / 3:06"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.at);
    EXPECT_EQ(text.Of(s.at, s.length), QString::fromLatin1(s.shown));
  }
  // Within one shown second the text is not made again.
  const QString& first = text.Of(10.2, 60.0);
  const QString kept = first;
  EXPECT_TRUE(text.Of(10.4, 60.1).isSharedWith(kept));
}

}  // namespace
