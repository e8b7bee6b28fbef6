#pragma once
// The model of one playlist page: the full list, the view that the list shows (the full list
// itself, or a filtered copy in custom-key mode), and the playing and following entries by key.
// Every index is a view position, except in the P_Full_ calls.

#include <QString>
#include <memory>
#include <vector>

#include "model/clsArray.h"
#include "model/clsItem.h"

class IListControl;

class clsListView {
 public:
  clsListView();
  ~clsListView();
  clsListView(const clsListView&) = delete;
  clsListView& operator=(const clsListView&) = delete;

  // The window that shows this model; may be null (no window: nothing is drawn).
  void SetControl(IListControl* control) { m_pControl = control; }
  IListControl* Control() const { return m_pControl; }

  ItemPtr ArrItem(int Item) const;
  ItemPtr P_Full_Item(int Item) const;
  int P_Full_Count() const;
  int ListCount() const;  // entries in the view, the list's row count
  int keyByIndex(int index) const;
  int indexByKey(int Key) const;

  bool ArrAdd(const ItemPtr& Item, int before = -1);
  void ArrRemove(int Item);
  void Sort(int key1, int key2);
  void QSort1(int F, int L, bool Ascending);
  void QSort2(int F, int L, bool Ascending);
  void QSort3(int F, int L, bool Ascending);
  void QSort4(int F, int L, bool Ascending);

  int Playing() const { return m_lPlaying; }
  void SetPlaying(int key);
  int IndexOfPlaying() const;
  int P_Full_IndexOfPlaying() const;
  void PlayingByIndex(int ind);
  ItemPtr PlayingItem() const;
  int following() const { return m_lFollowing; }
  // The row that plays next: the first queued entry in the view, else the computed following.
  int indexOfFollowing() const;
  void followingByIndex(int ind);
  // indexOfFollowing, the queued entry it names leaving the queue: the song is on its way.
  int TakeFollowing();

  // The play-next queue: full-list keys in the order they play before the play mode goes on. An
  // entry is queued once; its removal from the list takes it out of the queue.
  const std::vector<int>& Queue() const { return m_queue; }
  void QueueAdd(int key);    // at the end; an entry already queued keeps its place
  void QueueFirst(int key);  // at the head, moved there when already queued
  void QueueRemove(int key);
  void QueueClear();
  // The 1-based place of view row `index` in the queue; 0 when it is not queued.
  int QueuePlace(int index) const;

  void P_Filter(const QString& search, bool pRefresh = false);
  const QString& P_Filtered() const { return m_sFilter; }

  clsArray& FullArray() { return *m_oFull; }
  clsArray& ViewArray() { return *m_oView; }

 private:
  std::unique_ptr<clsArray> m_oFullOwner;
  std::unique_ptr<clsArray> m_oViewOwner;  // only while filtered
  clsArray* m_oFull;
  clsArray* m_oView;
  QString m_sFilter;
  int m_lPlaying = -1;
  int m_lFollowing = -1;
  std::vector<int> m_queue;
  IListControl* m_pControl = nullptr;

  void RedrawQueued();
};
