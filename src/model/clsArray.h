#pragma once
// An ordered list of song records in which every entry carries a stable key 0..9999 besides its
// position. Keys come from a stack of free keys (last in, first out), or from the caller in
// custom-key mode (the filtered view, whose entries keep their full-list keys).

#include <array>
#include <cstdint>

#include "model/clsItem.h"

class clsArray {
 public:
  static constexpr int kCapacity = 10000;

  clsArray();

  bool Add(const ItemPtr& Obj, int before = -1, int Key = -1);
  void Remove(int index);
  void RemoveByKey(int Key);
  ItemPtr Item(int index) const;
  // The record held at `index` without taking a share of it (a pass over every entry, such as the
  // search, then touches no reference count); an empty pointer outside 0 .. Count() - 1.
  const ItemPtr& ItemRef(int index) const;
  int keyByIndex(int index) const;
  int indexByKey(int Key) const;
  ItemPtr itemByKey(int Key) const;
  int Count() const { return m_lCount; }
  void Exchange(int i, int j);
  void Sort(int key1, int key2);
  void CustomKeys() { m_bCustomKeys = true; }
  bool IsCustomKeys() const { return m_bCustomKeys; }

 private:
  std::array<std::int32_t, kCapacity> m_lKeyIndex;
  std::array<std::int32_t, kCapacity> m_lIndexKey;
  std::array<std::int32_t, kCapacity> m_lFreeKeys;
  std::array<ItemPtr, kCapacity> m_oItems;  // by key
  std::int32_t m_lFreeCount = kCapacity;
  std::int32_t m_lCount = 0;
  bool m_bCustomKeys = false;
};
