#pragma once
// What the playlist view model needs from the list window that shows it. The list widget
// implements it; tests fake it.

class IListControl {
 public:
  virtual ~IListControl() = default;
  // Inserts one empty row at `index` (-1 or past the end appends).
  virtual void Add(int index) = 0;
  virtual void Remove(int index) = 0;
  virtual void RedrawItem(int index) = 0;
  // Sets the row count; `noInvalidateAll` keeps the other rows from being repainted.
  virtual void SetCount(int count, bool noInvalidateAll) = 0;
  virtual int GetFocusedItem() const = 0;
  // Clears every selection; a row >= 0 becomes the selected and focused row and is scrolled into
  // view; then raises Click with `index` (also -1) and button 1.
  virtual void SelectOnlyItem(int index) = 0;
  // The list's update request for one row.
  virtual void UpdateItem(int index) = 0;
  // The Filtered event: true when a search text is active.
  virtual void Filtered(bool filter) = 0;
};
