#pragma once
// The window side of a playlist's list: a virtual list of fixed-height rows that stores only the
// row count, the selection and the focus. It draws nothing of the rows itself: every row and
// column is painted by the owner through CustomDraw. It reports the events of the system list it
// stands in for, with their arguments, in their order:
//   press: MouseDown, then selection; moving past the drag distance on a row: DragBegin;
//   release: MouseUp, then Click (unless a drag began or the press was a double click's second);
//   double click: DblClick then ItemActivate. Rows in Click/DblClick are unsigned 16-bit (a click
//   below the last row arrives as 65535). Key codes and shift states are the system's numbers
//   (virtual-key codes; Shift 1, Ctrl 2, Alt 4; buttons 1 left, 2 right, 4 middle).

#include <QAbstractScrollArea>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <functional>
#include <vector>

#include "controls/ThemeColours.h"
#include "model/IListControl.h"

class clsFlatScrollBar;
class FocusMark;

// The custom-draw record of one notification.
struct ListCustomDraw {
  static constexpr int PrePaint = 0x1, ItemPrePaint = 0x10001, SubItemPrePaint = 0x30001;
  static constexpr int NotifyItemDraw = 0x20;
  int stage = PrePaint;
  QPainter* dc = nullptr;
  QRect rc;  // sub-item: the column's rectangle, x relative to the row's left; item: the row
  int item = -1;
  int subItem = 0;
};

class clsListViewControl : public QAbstractScrollArea, public IListControl {
  Q_OBJECT

 public:
  explicit clsListViewControl(QWidget* parent = nullptr, int rowHeight = 38);
  ~clsListViewControl() override;

  // IListControl
  void Add(int index) override;
  void Remove(int index) override;
  void RedrawItem(int index) override;
  void SetCount(int count, bool noInvalidateAll) override;
  int GetFocusedItem() const override { return m_focus; }
  void SelectOnlyItem(int index) override;
  void UpdateItem(int index) override { RedrawItem(index); }
  void Filtered(bool filter) override;

  int ListCount() const { return m_count; }
  void Clear() { SetCount(0, false); }
  bool ColumnAdd(int index, int width, const QString& text, int format = 0);
  int ColumnCount() const { return m_widths.size(); }
  QString ColumnText(int column) const;
  void SetColumnText(int column, const QString& text);
  int ColumnWidth(int column) const;
  void SetColumnWidth(int column, int width);
  int ColumnsWidth() const;  // sum of all column widths
  void SetBackColor(std::uint32_t bgr);
  std::uint32_t BackColor() const { return m_back; }
  void EnsureVisible(int index);
  void Block(bool state);
  bool Blocked() const { return m_block; }
  void BlockKey(bool state) { m_blockKey = state; }
  bool KeysBlocked() const { return m_blockKey; }
  int SortOrder() const { return m_sortOrder; }
  void SetSortOrder(int order) { m_sortOrder = order; }
  void AcceptFiles(bool flag) {
    setAcceptDrops(flag);
    viewport()->setAcceptDrops(flag);
  }
  void Move(int left, int top, int width = 0, int height = 0);
  int RowHeight() const { return m_rowHeight; }
  // What an empty list shows in its middle, in the colour `bgr`, wrapped to its width.
  void SetEmptyText(const QString& text, std::uint32_t bgr);
  QString EmptyText() const { return m_emptyText; }
  int VerticalBarWidth() const;  // the width the vertical scroll bar takes when it is shown
  // The keyboard works on the list: the focused row is framed in the theme's focus colour.
  bool FocusShown() const;

  // What a screen reader hears of the rows, from the owner who draws them: a row's name, whether
  // its song plays (then the row is described by `playingText`), what activating it does, and
  // the name of the whole list.
  struct RowAccess {
    std::function<QString(int row)> name;
    std::function<bool(int row)> playing;
    std::function<void(int row)> activate;
    std::function<QString()> listName;
    QString playingText;
  };
  void SetRowAccess(RowAccess access) { m_access = std::move(access); }
  QString RowAccessName(int row) const { return m_access.name ? m_access.name(row) : QString(); }
  bool RowAccessPlaying(int row) const { return m_access.playing && m_access.playing(row); }
  QString PlayingRowText() const { return m_access.playingText; }
  QString ListAccessName() const { return m_access.listName ? m_access.listName() : QString(); }
  void ActivateRow(int row) {
    if (m_access.activate && row >= 0 && row < m_count) m_access.activate(row);
  }

  // selection
  bool Selected(int item) const;
  void SetSelected(int item, bool state);
  void SetSelectList(bool state);
  int SelCount() const { return m_selCount; }
  std::vector<int> GetSelectedItems() const;
  int GetNextSelected(int start) const;
  void SetRowSelection(int index);

  // geometry, in the list's client (viewport) coordinates
  int HitTest(int x, int y) const;
  int TopItem() const;
  int ItemCountPage() const;
  int BottomItem() const { return TopItem() + ItemCountPage() - 1; }
  int Bottom() const;  // client height
  int Height() const { return height(); }
  QRect GetItemRect(int index) const;  // bounds; empty when no such row
  int GetItemTop(int index) const { return GetItemRect(index).top(); }
  int GetItemHeight(int index) const { return GetItemRect(index).height(); }
  bool ItemVisible(int index) const;

  // The shift bits of a mouse event (Shift 1, Ctrl 2, Alt 4); keys go through VirtualKey.h.

 signals:
  void Click(int iItem, int Button);
  void DblClick(int iItem, int Button);
  void ColumnClick(int column);
  void ItemActivate(int item);
  void DragBegin(int iItem, int iSubItem, int Button);
  void MouseDown(int Button, int x, int y, int Shift);
  void MouseMove(int x, int y, int Shift);
  void MouseUp(int Button, int x, int y, int Shift);
  void KeyDown(int KeyCode, int Shift);
  void KeyUp(int KeyCode, int Shift);
  void CustomDraw(ListCustomDraw* record, int* result);
  void FilesDropped(const QStringList& paths, int x, int y);
  void LostFocus();
  void PostPaint();
  void MouseInside(bool Enter);
  void FilteredEvent(bool Filter);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void UpdateScrollRange();
  void RowCountChanged();
  void SetSel(int item, bool state);
  void ClearSelection();
  void SelectRange(int a, int b);
  void MoveFocusByKey(int target, Qt::KeyboardModifiers mods);
  void NotifyFocusRow();  // tells a screen reader which row the focus is on now
  void m_oSB_OnPaint(QPainter& dc, int ScrollBarID, int x1, int y1, int x2, int y2, int Part, bool Pressed);

  int m_rowHeight;
  int m_count = 0;
  std::vector<char> m_sel;
  int m_selCount = 0;
  int m_focus = -1;
  int m_anchor = -1;
  QVector<int> m_widths;
  QStringList m_texts;
  std::uint32_t m_back = ModTheme::kPanel;
  QString m_emptyText;
  std::uint32_t m_emptyColour = 0;
  bool m_block = false;
  bool m_rangeDirty = false;  // rows changed while blocked
  bool m_blockKey = false;
  bool m_bInside = false;
  int m_sortOrder = 0;
  // press tracking for clicks and drag detection
  int m_pressButton = 0;
  int m_pressRow = -1;
  QPoint m_pressPos;
  bool m_dragging = false;
  bool m_deferredSelect = false;
  bool m_afterDblClick = false;
  FocusMark* m_focusMark = nullptr;
  RowAccess m_access;
  clsFlatScrollBar* m_vbar;
  clsFlatScrollBar* m_hbar;
};
