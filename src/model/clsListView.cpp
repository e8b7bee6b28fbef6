#include "model/clsListView.h"

#include <QCollator>
#include <QHash>
#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

#include "model/IListControl.h"
#include "model/SearchQuery.h"
#include "platform/TextFold.h"

clsListView::clsListView() : m_oFullOwner(std::make_unique<clsArray>()) {
  m_oFull = m_oFullOwner.get();
  m_oView = m_oFull;
}

clsListView::~clsListView() = default;

ItemPtr clsListView::ArrItem(int Item) const { return m_oView->Item(Item); }
ItemPtr clsListView::P_Full_Item(int Item) const { return m_oFull->Item(Item); }
int clsListView::P_Full_Count() const { return m_oFull->Count(); }
int clsListView::ListCount() const { return m_oView->Count(); }
int clsListView::keyByIndex(int index) const { return m_oView->keyByIndex(index); }
int clsListView::indexByKey(int Key) const { return m_oView->indexByKey(Key); }

bool clsListView::ArrAdd(const ItemPtr& Item, int before) {
  if (!Item || !m_oView->Add(Item, before, -1)) return false;
  if (m_pControl) m_pControl->Add(before);
  return true;
}

void clsListView::ArrRemove(int Item) {
  if (Item < 0 || Item >= m_oView->Count()) return;
  // The key goes back to the free keys, and a later song may get it: it must not inherit a place.
  const int key = m_oView->keyByIndex(Item);
  if (std::find(m_queue.begin(), m_queue.end(), key) != m_queue.end()) QueueRemove(key);
  if (m_oView != m_oFull) m_oFull->RemoveByKey(m_oView->keyByIndex(Item));
  if (m_pControl) m_pControl->Remove(Item);
  m_oView->Remove(Item);
}

void clsListView::Sort(int key1, int key2) { m_oView->Sort(key1, key2); }

void clsListView::SetPlaying(int key) {
  int previous = m_oView->indexByKey(m_lPlaying);
  m_lPlaying = key;
  if (m_pControl) m_pControl->RedrawItem(previous);
}

int clsListView::IndexOfPlaying() const { return m_oView->indexByKey(m_lPlaying); }
int clsListView::P_Full_IndexOfPlaying() const { return m_oFull->indexByKey(m_lPlaying); }

void clsListView::PlayingByIndex(int ind) { SetPlaying(m_oView->keyByIndex(ind)); }

ItemPtr clsListView::PlayingItem() const {
  return m_oView->indexByKey(m_lPlaying) < 0 ? nullptr : m_oView->itemByKey(m_lPlaying);
}

int clsListView::indexOfFollowing() const {
  for (int key : m_queue)
    if (const int index = m_oView->indexByKey(key); index >= 0) return index;
  return m_oView->indexByKey(m_lFollowing);
}

int clsListView::TakeFollowing() {
  const int index = indexOfFollowing();
  const int key = m_oView->keyByIndex(index);
  if (index >= 0 && std::find(m_queue.begin(), m_queue.end(), key) != m_queue.end()) QueueRemove(key);
  return index;
}

void clsListView::RedrawQueued() {
  if (!m_pControl) return;
  for (int key : m_queue) m_pControl->RedrawItem(m_oView->indexByKey(key));
}

void clsListView::QueueAdd(int key) {
  if (m_oFull->indexByKey(key) < 0 || std::find(m_queue.begin(), m_queue.end(), key) != m_queue.end()) return;
  m_queue.push_back(key);
  if (m_pControl) m_pControl->RedrawItem(m_oView->indexByKey(key));
}

void clsListView::QueueFirst(int key) {
  if (m_oFull->indexByKey(key) < 0) return;
  m_queue.erase(std::remove(m_queue.begin(), m_queue.end(), key), m_queue.end());
  m_queue.insert(m_queue.begin(), key);
  RedrawQueued();  // every place behind the head moved
}

void clsListView::QueueRemove(int key) {
  const auto at = std::find(m_queue.begin(), m_queue.end(), key);
  if (at == m_queue.end()) return;
  m_queue.erase(at);
  if (m_pControl) m_pControl->RedrawItem(m_oView->indexByKey(key));
  RedrawQueued();
}

void clsListView::QueueClear() {
  std::vector<int> was;
  was.swap(m_queue);
  if (m_pControl)
    for (int key : was) m_pControl->RedrawItem(m_oView->indexByKey(key));
}

int clsListView::QueuePlace(int index) const {
  const int key = m_oView->keyByIndex(index);
  if (index < 0 || key < 0) return 0;
  const auto at = std::find(m_queue.begin(), m_queue.end(), key);
  return at == m_queue.end() ? 0 : int(at - m_queue.begin()) + 1;
}

void clsListView::followingByIndex(int ind) {
  int previous = m_oView->indexByKey(m_lFollowing);
  m_lFollowing = m_oView->keyByIndex(ind);
  if (m_pControl) {
    m_pControl->RedrawItem(previous);
    m_pControl->RedrawItem(ind);
  }
}

void clsListView::P_Filter(const QString& search, bool pRefresh) {
  int focusedKey = m_pControl ? m_oView->keyByIndex(m_pControl->GetFocusedItem()) : -1;
  m_sFilter = search;
  if (search.isEmpty()) {
    m_oView = m_oFull;
    m_oViewOwner.reset();
  } else {
    auto view = std::make_unique<clsArray>();
    view->CustomKeys();
    const SearchQuery query(search);
    const int n = m_oFull->Count();
    for (int i = 0; i < n; ++i) {
      const ItemPtr& item = m_oFull->ItemRef(i);
      const bool match = query.Matches(*item);
      if (match) view->Add(item, -1, m_oFull->keyByIndex(i));
    }
    m_oViewOwner = std::move(view);
    m_oView = m_oViewOwner.get();
  }
  if (m_pControl) {
    m_pControl->SetCount(m_oView->Count(), true);
    m_pControl->SelectOnlyItem(m_oView->indexByKey(focusedKey));
    if (pRefresh) m_pControl->UpdateItem(0);
    m_pControl->Filtered(!search.isEmpty());
  }
}

namespace {

// Quicksort with the middle entry as pivot, on one text field compared by UTF-16 code unit.
template <typename Field>
void QuickSortText(clsArray& a, int F, int L, bool ascending, Field field) {
  if (F >= L) return;
  const CompactText pivot = field(*a.Item((F + L) / 2));
  int i = F, j = L;
  while (i <= j) {
    if (ascending) {
      while (field(*a.Item(i)) < pivot) ++i;
      while (field(*a.Item(j)) > pivot) --j;
    } else {
      while (field(*a.Item(i)) > pivot) ++i;
      while (field(*a.Item(j)) < pivot) --j;
    }
    if (i <= j) {
      a.Exchange(i, j);
      ++i;
      --j;
    }
  }
  if (F < j) QuickSortText(a, F, j, ascending, field);
  if (i < L) QuickSortText(a, i, L, ascending, field);
}

// The order of every entry's album and normalised track in the range, by key, so that the
// collation runs once per distinct album and the track normalisation once per distinct track
// text, instead of once per comparison or per entry.
struct AlbumKeys {
  std::vector<int> albumRank;  // by key: order of the album under the collation
  std::vector<int> trackRank;  // by key: order of the normalised track by UTF-16 code unit
};

// Distinct texts of one field, each worked out once: by handle first (the songs of an album
// share theirs, and equal short texts have equal handles), then by the text itself.
struct DistinctTexts {
  std::unordered_map<std::uint64_t, int> byHandle;
  QHash<QString, int> byText;
  std::vector<QString> texts;

  template <typename Make>
  int IndexOf(const CompactText& t, Make make) {
    const auto found = byHandle.find(t.Handle());
    if (found != byHandle.end()) return found->second;
    const QString text = make(t);
    auto it = byText.constFind(text);
    if (it == byText.constEnd()) {
      it = byText.insert(text, int(texts.size()));
      texts.push_back(text);
    }
    byHandle.emplace(t.Handle(), it.value());
    return it.value();
  }

  // Rank of each distinct text in the order `less`; texts that `same` holds equal share one.
  template <typename Less, typename Same>
  std::vector<int> Ranks(Less less, Same same) const {
    std::vector<int> order(texts.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::sort(order.begin(), order.end(), [&](int x, int y) { return less(texts[x], texts[y]); });
    std::vector<int> rank(texts.size());
    int r = 0;
    for (size_t i = 0; i < order.size(); ++i) {
      if (i > 0 && !same(texts[order[i - 1]], texts[order[i]])) ++r;
      rank[order[i]] = r;
    }
    return rank;
  }
};

AlbumKeys MakeAlbumKeys(const clsArray& a, int F, int L) {
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  DistinctTexts albums, tracks;
  std::vector<int> albumOf(clsArray::kCapacity, 0), trackOf(clsArray::kCapacity, 0);  // by key
  const QString pattern = QStringLiteral("0000");
  for (int p = F; p <= L; ++p) {
    const clsItem& item = *a.Item(p);
    const int key = a.keyByIndex(p);
    albumOf[key] = albums.IndexOf(item.Album, [](const CompactText& t) { return t.toString(); });
    trackOf[key] = tracks.IndexOf(
        item.Track, [&pattern](const CompactText& t) { return clsItem::NormaliseTrack(t, pattern); });
  }
  const std::vector<int> albumRank =
      albums.Ranks([&](const QString& x, const QString& y) { return collator.compare(x, y) < 0; },
                   [&](const QString& x, const QString& y) { return collator.compare(x, y) == 0; });
  const std::vector<int> trackRank = tracks.Ranks([](const QString& x, const QString& y) { return x < y; },
                                                  [](const QString& x, const QString& y) { return x == y; });
  AlbumKeys k;
  k.albumRank.assign(clsArray::kCapacity, 0);
  k.trackRank.assign(clsArray::kCapacity, 0);
  for (int p = F; p <= L; ++p) {
    const int key = a.keyByIndex(p);
    k.albumRank[key] = albumRank[albumOf[key]];
    k.trackRank[key] = trackRank[trackOf[key]];
  }
  return k;
}

void QuickSortAlbum(clsArray& a, int F, int L, bool ascending, const AlbumKeys& k) {
  if (F >= L) return;
  const int pivotKey = a.keyByIndex((F + L) / 2);
  const int pivotAlbum = k.albumRank[pivotKey];
  const int pivotTrack = k.trackRank[pivotKey];
  // Within one album the tracks rise in both directions; only the albums are reversed.
  auto before = [&](int albumX, int trackX, int albumY, int trackY) {
    if (albumX != albumY) return ascending ? albumX < albumY : albumX > albumY;
    return trackX < trackY;
  };
  int i = F, j = L;
  while (i <= j) {
    while (true) {
      int key = a.keyByIndex(i);
      if (!before(k.albumRank[key], k.trackRank[key], pivotAlbum, pivotTrack)) break;
      ++i;
    }
    while (true) {
      int key = a.keyByIndex(j);
      if (!before(pivotAlbum, pivotTrack, k.albumRank[key], k.trackRank[key])) break;
      --j;
    }
    if (i <= j) {
      a.Exchange(i, j);
      ++i;
      --j;
    }
  }
  if (F < j) QuickSortAlbum(a, F, j, ascending, k);
  if (i < L) QuickSortAlbum(a, i, L, ascending, k);
}

std::mt19937& Random() {
  static std::mt19937 rng(std::random_device{}());
  return rng;
}

void QuickSortTime(clsArray& a, int F, int L, bool ascending) {
  if (F >= L) return;
  auto time = [&](int p) { return a.Item(p)->Time; };
  const int n = L - F + 1;
  std::uniform_int_distribution<int> pick(0, n - 1);
  int pa = F + pick(Random()), pb = F + pick(Random()), pc = F + pick(Random());
  int pivotPos;
  if (time(pa) <= time(pb) && time(pb) <= time(pc))
    pivotPos = pb;
  else if (time(pb) <= time(pa) && time(pa) <= time(pc))
    pivotPos = pa;
  else
    pivotPos = pc;
  const float pivot = time(pivotPos);
  int i = F, j = L;
  do {
    if (ascending) {
      while (time(i) < pivot && i < L) ++i;
      while (time(j) > pivot && j > F) --j;
    } else {
      while (time(i) > pivot && i < L) ++i;
      while (time(j) < pivot && j > F) --j;
    }
    if (i <= j) {
      a.Exchange(i, j);
      ++i;
      --j;
    }
  } while (i <= j);
  if (j - F < L - i) {
    if (F < j) QuickSortTime(a, F, j, ascending);
    if (i < L) QuickSortTime(a, i, L, ascending);
  } else {
    if (i < L) QuickSortTime(a, i, L, ascending);
    if (F < j) QuickSortTime(a, F, j, ascending);
  }
}

bool ValidRange(const clsArray& a, int& F, int& L) {
  if (F < 0) F = 0;
  if (L > a.Count() - 1) L = a.Count() - 1;
  return F < L;
}

}  // namespace

void clsListView::QSort1(int F, int L, bool Ascending) {
  if (!ValidRange(*m_oView, F, L)) return;
  QuickSortText(*m_oView, F, L, Ascending, [](const clsItem& it) -> const CompactText& { return it.Title; });
}

void clsListView::QSort2(int F, int L, bool Ascending) {
  if (!ValidRange(*m_oView, F, L)) return;
  QuickSortText(*m_oView, F, L, Ascending, [](const clsItem& it) -> const CompactText& { return it.Artist; });
}

void clsListView::QSort3(int F, int L, bool Ascending) {
  if (!ValidRange(*m_oView, F, L)) return;
  QuickSortAlbum(*m_oView, F, L, Ascending, MakeAlbumKeys(*m_oView, F, L));
}

void clsListView::QSort4(int F, int L, bool Ascending) {
  if (!ValidRange(*m_oView, F, L)) return;
  QuickSortTime(*m_oView, F, L, Ascending);
}
