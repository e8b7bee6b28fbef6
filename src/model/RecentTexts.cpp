#include "model/RecentTexts.h"

#include <QHash>
#include <utility>

CompactText RecentTexts::Get(QStringView s) {
  // Two code units take at most six bytes of UTF-8: held inline, with nothing to share.
  if (s.size() <= 2) return CompactText(s);
  const auto hash = std::uint32_t(qHash(s));
  Set& set = m_sets[hash % kSets];
  auto same = [&](const Entry& e) { return e.hash == hash && e.text.MatchAt(s, 0) == s.size(); };
  if (same(set.latest)) return set.latest.text;
  // Two texts that take turns in one slot, such as an artist and a title, both stay.
  if (same(set.before)) {
    std::swap(set.latest, set.before);
    return set.latest.text;
  }
  set.before = std::move(set.latest);
  set.latest = Entry{hash, CompactText(s, m_arena)};
  return set.latest.text;
}
