#include "model/clsArray.h"

#include <algorithm>

clsArray::clsArray() { m_lKeyIndex.fill(-1); }

bool clsArray::Add(const ItemPtr& Obj, int before, int Key) {
  if (m_lCount == kCapacity) return false;
  int key;
  if (m_bCustomKeys) {
    // A key outside the table or already taken would break the index: refuse it.
    if (Key < 0 || Key >= kCapacity || m_lKeyIndex[Key] != -1) return false;
    key = Key;
  } else {
    if (m_lFreedKeys.empty()) {
      key = m_lNeverUsed++;
    } else {
      key = m_lFreedKeys.back();
      m_lFreedKeys.pop_back();
    }
  }
  if (before >= 0 && before <= m_lCount - 1) {
    for (int p = before; p < m_lCount; ++p) ++m_lKeyIndex[m_lIndexKey[p]];
    std::copy_backward(m_lIndexKey.begin() + before, m_lIndexKey.begin() + m_lCount,
                       m_lIndexKey.begin() + m_lCount + 1);
    m_lIndexKey[before] = Slot(key);
    m_lKeyIndex[key] = Slot(before);
  } else {
    m_lIndexKey[m_lCount] = Slot(key);
    m_lKeyIndex[key] = Slot(m_lCount);
  }
  m_oItems[key] = Obj;
  ++m_lCount;
  return true;
}

void clsArray::Remove(int index) {
  if (index < 0 || index >= m_lCount) return;
  int key = m_lIndexKey[index];
  if (!m_bCustomKeys) m_lFreedKeys.push_back(Slot(key));
  m_lKeyIndex[key] = -1;
  m_oItems[key].reset();
  if (index < m_lCount - 1) {
    for (int p = index + 1; p < m_lCount; ++p) --m_lKeyIndex[m_lIndexKey[p]];
    std::copy(m_lIndexKey.begin() + index + 1, m_lIndexKey.begin() + m_lCount, m_lIndexKey.begin() + index);
  }
  --m_lCount;
}

void clsArray::RemoveByKey(int Key) {
  // A key not in use is ignored, which keeps the free stack free of duplicates.
  Remove(indexByKey(Key));
}

ItemPtr clsArray::Item(int index) const {
  if (index < 0 || index >= m_lCount) return nullptr;
  return m_oItems[m_lIndexKey[index]];
}

const ItemPtr& clsArray::ItemRef(int index) const {
  static const ItemPtr none;
  if (index < 0 || index >= m_lCount) return none;
  return m_oItems[m_lIndexKey[index]];
}

int clsArray::keyByIndex(int index) const {
  if (index < 0 || index >= m_lCount) return -1;
  return m_lIndexKey[index];
}

int clsArray::indexByKey(int Key) const {
  if (Key < 0 || Key >= kCapacity) return -1;
  return m_lKeyIndex[Key];
}

ItemPtr clsArray::itemByKey(int Key) const {
  if (Key < 0 || Key >= kCapacity) return nullptr;
  return m_oItems[Key];
}

void clsArray::Exchange(int i, int j) {
  if (i < 0 || j < 0 || i >= m_lCount || j >= m_lCount) return;
  m_lKeyIndex[m_lIndexKey[i]] = Slot(j);
  m_lKeyIndex[m_lIndexKey[j]] = Slot(i);
  std::swap(m_lIndexKey[i], m_lIndexKey[j]);
}

void clsArray::Sort(int key1, int key2) {
  int i1 = indexByKey(key1), i2 = indexByKey(key2);
  if (i1 < 0 || i2 < 0 || i1 == i2) return;
  if (i1 > i2) {
    for (int p = i2; p < i1; ++p) ++m_lKeyIndex[m_lIndexKey[p]];
    std::copy_backward(m_lIndexKey.begin() + i2, m_lIndexKey.begin() + i1, m_lIndexKey.begin() + i1 + 1);
  } else {
    for (int p = i1 + 1; p <= i2; ++p) --m_lKeyIndex[m_lIndexKey[p]];
    std::copy(m_lIndexKey.begin() + i1 + 1, m_lIndexKey.begin() + i2 + 1, m_lIndexKey.begin() + i1);
  }
  m_lIndexKey[i2] = Slot(key1);
  m_lKeyIndex[key1] = Slot(i2);
}
