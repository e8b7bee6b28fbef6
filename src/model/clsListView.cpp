#include "model/clsListView.h"

#include <QCollator>
#include <QHash>
#include <random>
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

int clsListView::indexOfFollowing() const { return m_oView->indexByKey(m_lFollowing); }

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

// Album and normalised track of every entry in the range, by key, so that the collation runs
// once per distinct album instead of once per comparison.
struct AlbumKeys {
  std::vector<int> albumRank;  // by key: order of the album under the collation
  std::vector<QString> track;  // by key
};

AlbumKeys MakeAlbumKeys(const clsArray& a, int F, int L) {
  AlbumKeys k;
  k.albumRank.assign(clsArray::kCapacity, 0);
  k.track.resize(clsArray::kCapacity);
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  QHash<QString, int> distinct;
  std::vector<QString> albums;
  std::vector<int> albumOf(clsArray::kCapacity, 0);  // by key
  CompactText last;                                  // songs of one album mostly share its text
  int lastIndex = -1;
  for (int p = F; p <= L; ++p) {
    const clsItem& item = *a.Item(p);
    if (lastIndex < 0 || !item.Album.SameHandle(last)) {
      const QString album = item.Album;
      auto it = distinct.constFind(album);
      if (it == distinct.constEnd()) {
        it = distinct.insert(album, int(albums.size()));
        albums.push_back(album);
      }
      last = item.Album;
      lastIndex = it.value();
    }
    albumOf[a.keyByIndex(p)] = lastIndex;
  }
  std::vector<int> order(albums.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
  std::sort(order.begin(), order.end(),
            [&](int x, int y) { return collator.compare(albums[x], albums[y]) < 0; });
  // Albums that the collation holds equal share one rank.
  std::vector<int> rank(albums.size());
  int r = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    if (i > 0 && collator.compare(albums[order[i - 1]], albums[order[i]]) != 0) ++r;
    rank[order[i]] = r;
  }
  for (int p = F; p <= L; ++p) {
    int key = a.keyByIndex(p);
    const clsItem& item = *a.Item(p);
    k.albumRank[key] = rank[albumOf[key]];
    k.track[key] = clsItem::NormaliseTrack(item.Track, QStringLiteral("0000"));
  }
  return k;
}

void QuickSortAlbum(clsArray& a, int F, int L, bool ascending, const AlbumKeys& k) {
  if (F >= L) return;
  const int pivotKey = a.keyByIndex((F + L) / 2);
  const int pivotAlbum = k.albumRank[pivotKey];
  const QString pivotTrack = k.track[pivotKey];
  // Within one album the tracks rise in both directions; only the albums are reversed.
  auto before = [&](int albumX, const QString& trackX, int albumY, const QString& trackY) {
    if (albumX != albumY) return ascending ? albumX < albumY : albumX > albumY;
    return trackX < trackY;
  };
  int i = F, j = L;
  while (i <= j) {
    while (true) {
      int key = a.keyByIndex(i);
      if (!before(k.albumRank[key], k.track[key], pivotAlbum, pivotTrack)) break;
      ++i;
    }
    while (true) {
      int key = a.keyByIndex(j);
      if (!before(pivotAlbum, pivotTrack, k.albumRank[key], k.track[key])) break;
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
