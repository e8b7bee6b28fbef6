#pragma once
// The texts met lately while records are made, found again by their code units, so that a text
// seen a few records back shares its block too: songs of several albums standing interleaved, or a
// list sorted by title, keep each artist and album once instead of once per song. A small table
// keeps the two latest texts of each hash slot; a text pushed out is only no longer shared. The
// blocks of the texts made here are cut from one arena, which Arena() lends to the other texts
// of the same records.

#include <QStringView>
#include <array>
#include <cstdint>

#include "model/CompactText.h"
#include "model/TextArena.h"

class RecentTexts {
 public:
  explicit RecentTexts(TextArena::Spare* spare = nullptr) : m_arena(spare) {}

  // `s` as a text, sharing the block of an equal text met lately.
  CompactText Get(QStringView s);
  TextArena& Arena() { return m_arena; }

 private:
  static constexpr int kSets = 256;
  struct Entry {
    std::uint32_t hash = 0;
    CompactText text;
  };
  struct Set {
    Entry latest, before;
  };
  TextArena m_arena;
  std::array<Set, kSets> m_sets;
};
