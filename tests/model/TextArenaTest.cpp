#include <gtest/gtest.h>

#include <QString>
#include <thread>
#include <vector>

#include "model/CompactText.h"
#include "model/TextArena.h"

namespace {

// Texts from an arena read and compare as those from the heap, and stay whole after the arena
// is gone, whichever order and thread lets them go (the sanitizer run sees every chunk freed).
TEST(TextArena, TextsOutliveTheArenaAndGoInAnyOrder) {
  std::vector<QString> given;
  std::vector<CompactText> texts;
  {
    TextArena arena;
    CompactText folder;
    // Several chunks' worth, with a text too large for a chunk among them.
    for (int i = 0; i < 3000; ++i) {
      QString s = i % 3 == 0   ? QStringLiteral("/music/album %1/%2 title.mp3").arg(i / 10).arg(i)
                  : i % 3 == 1 ? QString::fromUtf16(u"周杰倫的歌 %1").arg(i)
                               : QStringLiteral("title number %1").arg(i);
      if (i == 1500) s = QString(int(TextArena::kLargestBlock) + 1, u'x');
      CompactText t = i % 3 == 0 ? CompactText::PathLike(s, folder, &arena) : CompactText(s, arena);
      if (i % 3 == 0) folder = t;
      given.push_back(s);
      texts.push_back(t);
    }
    for (size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(texts[i].toString(), given[i]);
      EXPECT_TRUE(texts[i] == CompactText(given[i]));
      EXPECT_EQ(CompactText::Compare(texts[i], CompactText(given[i])), 0);
    }
  }
  // Every other text first, then the rest on another thread.
  for (size_t i = 0; i < texts.size(); i += 2) texts[i] = CompactText();
  for (size_t i = 1; i < texts.size(); i += 2) EXPECT_EQ(texts[i].toString(), given[i]);
  std::thread([&] { texts.clear(); }).join();
}

// Arenas on several threads that hand their chunks on through one Spare: each goes on where the
// last left off, and every text stays whole once the arenas and the Spare are gone.
TEST(TextArena, ChunksHandedOnThroughASpareKeepEveryText) {
  std::vector<std::vector<CompactText>> made(4);
  {
    TextArena::Spare spare;
    std::vector<std::thread> runs;
    for (size_t r = 0; r < made.size(); ++r)
      runs.emplace_back([&spare, &made, r] {
        for (int round = 0; round < 3; ++round) {
          TextArena arena(&spare);  // a run of its own, as a load makes them
          for (int i = 0; i < 500; ++i)
            made[r].emplace_back(QStringLiteral("run %1 round %2 text %3").arg(r).arg(round).arg(i), arena);
        }
      });
    for (std::thread& t : runs) t.join();
  }
  for (size_t r = 0; r < made.size(); ++r)
    for (size_t i = 0; i < made[r].size(); ++i)
      ASSERT_EQ(made[r][i].toString(),
                QStringLiteral("run %1 round %2 text %3").arg(r).arg(i / 500).arg(i % 500));
}

}  // namespace
