#pragma once
// An ordered list of song records in which every entry carries a stable key 0..9999 besides its
// position. Keys come from a stack of free keys (last in, first out), or from the caller in
// custom-key mode (the filtered view, whose entries keep their full-list keys).

#include <array>
#include <cstdint>
#include <vector>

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
  // Keys and positions stay below kCapacity: 16 bits each keep a full list's tables small.
  using Slot = std::int16_t;
  static_assert(kCapacity <= 32767);
  std::array<Slot, kCapacity> m_lKeyIndex;
  std::array<Slot, kCapacity> m_lIndexKey;
  std::array<ItemPtr, kCapacity> m_oItems;  // by key
  // The free keys as a stack: those given back, last in first out, above those never used,
  // which come in rising order.
  std::vector<Slot> m_lFreedKeys;
  std::int32_t m_lNeverUsed = 0;  // the lowest key never used
  std::int32_t m_lCount = 0;
  bool m_bCustomKeys = false;
};
