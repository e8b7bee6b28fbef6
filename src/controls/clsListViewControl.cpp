#include "controls/clsListViewControl.h"

#include <QAccessible>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QUrl>
#include <algorithm>

#include "controls/FocusMark.h"
#include "controls/ModTheme.h"
#include "controls/PictureBox.h"
#include "controls/VirtualKey.h"
#include "controls/clsFlatScrollBar.h"
#include "platform/RawName.h"

namespace {

int Unsigned16(int row) { return row & 0xFFFF; }

}  // namespace

clsListViewControl::clsListViewControl(QWidget* parent, int rowHeight)
    : QAbstractScrollArea(parent), m_rowHeight(std::max(1, rowHeight)) {
  m_vbar = new clsFlatScrollBar(Qt::Vertical, this);
  m_hbar = new clsFlatScrollBar(Qt::Horizontal, this);
  setVerticalScrollBar(m_vbar);
  setHorizontalScrollBar(m_hbar);
  auto paint = [this](QPainter& dc, int id, int x1, int y1, int x2, int y2, int part, bool pressed) {
    m_oSB_OnPaint(dc, id, x1, y1, x2, y2, part, pressed);
  };
  m_vbar->SetOnPaint(paint);
  m_hbar->SetOnPaint(paint);
  // The square between the two bars is the area's own background. A corner widget would make the
  // toolkit keep that square below a lone vertical bar too, cutting the bar short of the list.
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(34, 34, 34));
  setPalette(pal);
  setAutoFillBackground(true);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  AcceptFiles(true);
  m_vbar->setSingleStep(1);
  UpdateScrollRange();
  m_focusMark = new FocusMark(this, viewport());
  // The viewport itself, not this: the mark may change while this list is half destroyed.
  connect(m_focusMark, &FocusMark::Changed, viewport(), qOverload<>(&QWidget::update));
}

bool clsListViewControl::FocusShown() const { return m_focusMark && m_focusMark->Shown(); }

void clsListViewControl::NotifyFocusRow() {
  if (!hasFocus() || m_focus < 0 || !QAccessible::isActive()) return;
  QAccessibleEvent event(this, QAccessible::Focus);
  event.setChild(m_focus);
  QAccessible::updateAccessibility(&event);
}

clsListViewControl::~clsListViewControl() = default;

// The scroll-bar parts in the dark theme: flat blocks leaving a 5-pixel strip of track colour.
void clsListViewControl::m_oSB_OnPaint(QPainter& dc, int, int x1, int y1, int x2, int y2, int Part,
                                       bool Pressed) {
  switch (Part) {
    case ScrollPart::FirstArrow:
    case ScrollPart::SecondArrow:
      ModTheme::FillRectBlended(dc, x1, y1, x2 - x1 - 5, y2 - y1, 0x000000, 200);  // fill 55,55,55
      break;
    case ScrollPart::TrackBefore:
    case ScrollPart::TrackAfter:
      ModTheme::FillRectBlended(dc, x1, y1, x2 - x1, y2 - y1, ModTheme::kBack, 255);
      break;
    case ScrollPart::Thumb:
      ModTheme::FillRectBlended(dc, x1, y1, x2 - x1 - 5, y2 - y1, 0x000000, Pressed ? 210 : 200);
      break;
    default:
      break;
  }
}

// ---- rows ----

void clsListViewControl::Add(int index) {
  if (index < 0 || index > m_count) index = m_count;
  m_sel.insert(m_sel.begin() + index, 0);
  ++m_count;
  if (m_focus >= index) ++m_focus;
  if (m_anchor >= index) ++m_anchor;
  RowCountChanged();
  if (!m_block) viewport()->update();
}

void clsListViewControl::Remove(int index) {
  if (index < 0 || index >= m_count) return;
  if (m_sel[index]) --m_selCount;
  m_sel.erase(m_sel.begin() + index);
  --m_count;
  if (m_focus == index)
    m_focus = std::min(index, m_count - 1);
  else if (m_focus > index)
    --m_focus;
  if (m_anchor >= m_count) m_anchor = m_count - 1;
  RowCountChanged();
  if (!m_block) viewport()->update();
}

void clsListViewControl::SetCount(int count, bool noInvalidateAll) {
  count = std::max(0, count);
  if (count < m_count)
    for (int i = count; i < m_count; ++i)
      if (m_sel[i]) --m_selCount;
  m_sel.resize(count, 0);
  m_count = count;
  if (m_focus >= m_count) m_focus = m_count - 1;
  if (m_anchor >= m_count) m_anchor = m_count - 1;
  UpdateScrollRange();
  if (!m_block && !noInvalidateAll)
    viewport()->update();
  else if (!m_block)
    viewport()->update();
}

void clsListViewControl::RedrawItem(int index) {
  if (m_block) return;
  QRect r = GetItemRect(index);
  if (!r.isEmpty()) viewport()->update(QRect(0, r.top(), viewport()->width(), r.height()));
}

void clsListViewControl::SelectOnlyItem(int index) {
  ClearSelection();
  if (index != -1 && index >= 0 && index < m_count) {
    SetSel(index, true);
    m_focus = index;
    m_anchor = index;
    EnsureVisible(index);
  } else {
    // No row chosen: a focus left behind would be clamped into the next row count and picked up
    // as the row to keep by the next search.
    m_focus = -1;
    m_anchor = -1;
  }
  viewport()->update();
  NotifyFocusRow();
  emit Click(index, 1);
}

void clsListViewControl::Filtered(bool filter) {
  // The rows of a new search start at its first one, also when the row chosen before it is kept
  // (and stays chosen) further down.
  m_vbar->setValue(0);
  emit FilteredEvent(filter);
}

void clsListViewControl::SetEmptyText(const QString& text, std::uint32_t bgr) {
  m_emptyText = text;
  m_emptyColour = bgr & 0xFFFFFF;
  if (m_count == 0 && !m_block) viewport()->update();
}

// ---- columns ----

bool clsListViewControl::ColumnAdd(int index, int width, const QString& text, int) {
  if (index < 0 || index > m_widths.size()) index = m_widths.size();
  m_widths.insert(index, std::max(0, width));
  m_texts.insert(index, text);
  UpdateScrollRange();
  return true;
}

QString clsListViewControl::ColumnText(int c) const {
  return c >= 0 && c < m_texts.size() ? m_texts[c] : QString();
}
void clsListViewControl::SetColumnText(int c, const QString& t) {
  if (c >= 0 && c < m_texts.size()) m_texts[c] = t;
}
int clsListViewControl::ColumnWidth(int c) const { return c >= 0 && c < m_widths.size() ? m_widths[c] : 0; }
void clsListViewControl::SetColumnWidth(int c, int w) {
  if (c < 0 || c >= m_widths.size()) return;
  m_widths[c] = std::max(0, w);
  UpdateScrollRange();
  if (!m_block) viewport()->update();
}
int clsListViewControl::ColumnsWidth() const {
  int s = 0;
  for (int w : m_widths) s += w;
  return s;
}

void clsListViewControl::SetBackColor(std::uint32_t bgr) {
  m_back = bgr & 0xFFFFFF;
  if (!m_block) viewport()->update();
}

// ---- view ----

void clsListViewControl::RowCountChanged() {
  // A bulk change (a playlist of 10000 songs loading) adds its rows while the list is blocked:
  // the scroll bars then follow once, when the block ends, instead of once per row.
  if (m_block)
    m_rangeDirty = true;
  else
    UpdateScrollRange();
}

void clsListViewControl::UpdateScrollRange() {
  m_rangeDirty = false;
  const int page = ItemCountPage();
  m_vbar->setPageStep(std::max(1, page));
  m_vbar->setRange(0, std::max(0, m_count - std::max(1, page)));
  const int total = ColumnsWidth();
  const int vw = viewport()->width();
  m_hbar->setPageStep(std::max(1, vw));
  m_hbar->setSingleStep(10);
  m_hbar->setRange(0, std::max(0, total - vw));
}

void clsListViewControl::EnsureVisible(int index) {
  if (m_rangeDirty) UpdateScrollRange();
  if (index < 0 || index >= m_count) return;
  const int top = TopItem();
  const int page = std::max(1, ItemCountPage());
  if (index < top)
    m_vbar->setValue(index);
  else if (index > top + page - 1)
    m_vbar->setValue(index - page + 1);
}

int clsListViewControl::VerticalBarWidth() const { return m_vbar->sizeHint().width(); }

void clsListViewControl::Block(bool state) {
  m_block = state;
  if (!state && m_rangeDirty) UpdateScrollRange();
  viewport()->setUpdatesEnabled(!state);
  if (!state) viewport()->update();
}

void clsListViewControl::Move(int left, int top, int width, int height) {
  setGeometry(left, top, width > 0 ? width : this->width(), height > 0 ? height : this->height());
}

void clsListViewControl::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  UpdateScrollRange();
}

void clsListViewControl::scrollContentsBy(int, int) {
  if (!m_block) viewport()->update();
}

// ---- selection ----

void clsListViewControl::SetSel(int item, bool state) {
  if (item < 0 || item >= m_count || bool(m_sel[item]) == state) return;
  m_sel[item] = state;
  m_selCount += state ? 1 : -1;
}

void clsListViewControl::ClearSelection() {
  std::fill(m_sel.begin(), m_sel.end(), 0);
  m_selCount = 0;
}

void clsListViewControl::SelectRange(int a, int b) {
  ClearSelection();
  if (a < 0) a = b;
  for (int i = std::min(a, b); i <= std::max(a, b); ++i) SetSel(i, true);
}

bool clsListViewControl::Selected(int item) const { return item >= 0 && item < m_count && m_sel[item]; }

void clsListViewControl::SetSelected(int item, bool state) {
  if (item == -1) {  // every row, the focus left where it is
    SetSelectList(state);
    return;
  }
  SetSel(item, state);
  if (state && item >= 0 && item < m_count) m_focus = item;
  RedrawItem(item);
}

void clsListViewControl::SetSelectList(bool state) {
  if (state) {
    std::fill(m_sel.begin(), m_sel.end(), 1);
    m_selCount = m_count;
  } else {
    ClearSelection();
  }
  if (!m_block) viewport()->update();
}

std::vector<int> clsListViewControl::GetSelectedItems() const {
  std::vector<int> out;
  out.reserve(m_selCount);
  for (int i = 0; i < m_count && static_cast<int>(out.size()) < m_selCount; ++i)
    if (m_sel[i]) out.push_back(i);
  return out;
}

int clsListViewControl::GetNextSelected(int start) const {
  for (int i = std::max(0, start + 1); i < m_count; ++i)
    if (m_sel[i]) return i;
  return -1;
}

void clsListViewControl::SetRowSelection(int index) {
  if (index == -1)
    ClearSelection();
  else
    SetSel(index, true);
  if (!m_block) viewport()->update();
}

// ---- geometry ----

int clsListViewControl::TopItem() const { return m_vbar->value(); }
int clsListViewControl::ItemCountPage() const { return viewport()->height() / m_rowHeight; }
int clsListViewControl::Bottom() const { return viewport()->height(); }

QRect clsListViewControl::GetItemRect(int index) const {
  if (index < 0 || index >= m_count) return QRect();
  return QRect(-m_hbar->value(), (index - TopItem()) * m_rowHeight, std::max(1, ColumnsWidth()), m_rowHeight);
}

bool clsListViewControl::ItemVisible(int index) const {
  QRect r = GetItemRect(index);
  return !r.isEmpty() && r.top() + r.height() > 0 && r.top() < viewport()->height();
}

int clsListViewControl::HitTest(int x, int y) const {
  if (y < 0 || y >= viewport()->height()) return -1;
  const int total = ColumnsWidth() - m_hbar->value();
  if (x < 0 || x >= std::max(total, 1)) return -1;
  const int row = TopItem() + y / m_rowHeight;
  return row < m_count ? row : -1;
}

// ---- painting ----

void clsListViewControl::paintEvent(QPaintEvent* event) {
  QPainter dc(viewport());
  dc.fillRect(event->rect(), BgrColour(m_back));
  if (m_count == 0 && !m_emptyText.isEmpty()) {
    constexpr int margin = 12;
    dc.setFont(ModTheme::InterfaceFont());
    dc.setPen(BgrColour(m_emptyColour));
    dc.drawText(viewport()->rect().adjusted(margin, margin, -margin, -margin),
                Qt::AlignCenter | Qt::TextWordWrap, m_emptyText);
  }
  ListCustomDraw cd;
  cd.dc = &dc;
  cd.rc = viewport()->rect();
  int result = 0;
  emit CustomDraw(&cd, &result);
  if (result & ListCustomDraw::NotifyItemDraw) {
    const int first = TopItem();
    const int last = std::min(m_count - 1, first + viewport()->height() / m_rowHeight + 1);
    const QRect dirty = event->rect();
    for (int i = first; i <= last; ++i) {
      const QRect bounds = GetItemRect(i);
      if (!bounds.intersects(QRect(0, dirty.top(), viewport()->width() + 1, dirty.height()))) continue;
      ListCustomDraw item;
      item.stage = ListCustomDraw::ItemPrePaint;
      item.dc = &dc;
      item.rc = bounds;
      item.item = i;
      int r = 0;
      emit CustomDraw(&item, &r);
      if (!(r & ListCustomDraw::NotifyItemDraw)) continue;
      int x = 0;
      for (int c = 0; c < m_widths.size(); ++c) {
        const int w = m_widths[c];
        if (w <= 0) continue;
        ListCustomDraw sub;
        sub.stage = ListCustomDraw::SubItemPrePaint;
        sub.dc = &dc;
        sub.rc = QRect(x, bounds.top(), w, m_rowHeight);
        sub.item = i;
        sub.subItem = c;
        int rs = 0;
        emit CustomDraw(&sub, &rs);
        x += w;
      }
    }
  }
  if (FocusShown()) {
    // The focused row, or with none the whole list, framed in the focus colour.
    const QRect row = m_focus >= 0 ? GetItemRect(m_focus) : QRect();
    const QRect mark =
        row.isEmpty() ? viewport()->rect() : QRect(0, row.top(), viewport()->width(), row.height());
    dc.setPen(BgrColour(ModTheme::FocusMark));
    dc.setBrush(Qt::NoBrush);
    dc.drawRect(mark.adjusted(0, 0, -1, -1));
  }
  dc.end();
  emit PostPaint();
}

// ---- mouse ----

bool clsListViewControl::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Leave && m_bInside) {
    m_bInside = false;
    emit MouseInside(false);
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void clsListViewControl::mousePressEvent(QMouseEvent* e) {
  const int button = MouseButtonBits(e->button());
  const QPoint p = e->position().toPoint();
  const int shift = ShiftBits(e->modifiers());
  if (button == 1) setFocus(Qt::MouseFocusReason);
  if (button) emit MouseDown(button, p.x(), p.y(), shift);
  if (button != 1 && button != 2) return;
  const int row = HitTest(p.x(), p.y());
  m_pressButton = button;
  m_pressRow = row;
  m_pressPos = p;
  m_dragging = false;
  m_deferredSelect = false;
  m_afterDblClick = false;
  if (button == 1) {
    if (row < 0) {
      if (!(e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) ClearSelection();
    } else if (e->modifiers() & Qt::ControlModifier) {
      SetSel(row, !m_sel[row]);
      m_focus = m_anchor = row;
    } else if (e->modifiers() & Qt::ShiftModifier) {
      SelectRange(m_anchor, row);
      m_focus = row;
    } else if (m_sel[row] && m_selCount > 1) {
      m_focus = row;
      m_deferredSelect = true;  // keep the selection for a drag; a plain click narrows it at release
    } else {
      ClearSelection();
      SetSel(row, true);
      m_focus = m_anchor = row;
    }
  } else if (row >= 0) {
    if (!m_sel[row]) {
      ClearSelection();
      SetSel(row, true);
      m_anchor = row;
    }
    m_focus = row;
  }
  if (!m_block) viewport()->update();
}

void clsListViewControl::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (!m_bInside) {
    m_bInside = true;
    emit MouseInside(true);
  }
  emit MouseMove(p.x(), p.y(), ShiftBits(e->modifiers()));
  if (m_pressButton && !m_dragging && m_pressRow >= 0 &&
      (p - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
    m_dragging = true;
    m_deferredSelect = false;
    emit DragBegin(m_pressRow, 0, m_pressButton);
  }
}

void clsListViewControl::mouseReleaseEvent(QMouseEvent* e) {
  const int button = MouseButtonBits(e->button());
  const QPoint p = e->position().toPoint();
  if (button) emit MouseUp(button, p.x(), p.y(), ShiftBits(e->modifiers()));
  if (button != m_pressButton) return;
  const bool clicked = !m_dragging && !m_afterDblClick;
  const int row = m_pressRow;
  if (m_deferredSelect && clicked && row >= 0 && row < m_count) {
    ClearSelection();
    SetSel(row, true);
    m_anchor = row;
    if (!m_block) viewport()->update();
  }
  m_pressButton = 0;
  m_dragging = false;
  m_deferredSelect = false;
  m_afterDblClick = false;
  if (clicked) emit Click(Unsigned16(row), button);
}

void clsListViewControl::mouseDoubleClickEvent(QMouseEvent* e) {
  const int button = MouseButtonBits(e->button());
  if (button != 1 && button != 2) return;
  const QPoint p = e->position().toPoint();
  const int row = HitTest(p.x(), p.y());
  m_pressButton = button;
  m_pressRow = row;
  m_pressPos = p;
  m_dragging = false;
  m_afterDblClick = true;
  emit DblClick(Unsigned16(row), button);
  if (button == 1 && row >= 0) emit ItemActivate(row);
}

// ---- keys ----

void clsListViewControl::MoveFocusByKey(int target, Qt::KeyboardModifiers mods) {
  if (m_count == 0) return;
  target = std::clamp(target, 0, m_count - 1);
  if (mods & Qt::ShiftModifier) {
    SelectRange(m_anchor, target);
  } else if (!(mods & Qt::ControlModifier)) {
    ClearSelection();
    SetSel(target, true);
    m_anchor = target;
  }
  m_focus = target;
  EnsureVisible(target);
  if (!m_block) viewport()->update();
  NotifyFocusRow();
}

void clsListViewControl::keyPressEvent(QKeyEvent* e) {
  if (m_blockKey) {
    e->accept();
    return;
  }
  const int vk = VirtualKeyOf(e);
  emit KeyDown(vk, ShiftStateOf(e));
  if (vk == 0x26 && m_focus == 0) {
    SelectOnlyItem(m_count - 1);
    return;
  }
  if (vk == 0x28 && m_focus == m_count - 1) {
    SelectOnlyItem(0);
    return;
  }
  const int page = std::max(1, ItemCountPage());
  switch (vk) {
    case 0x26:
      MoveFocusByKey(m_focus < 0 ? 0 : m_focus - 1, e->modifiers());
      break;
    case 0x28:
      MoveFocusByKey(m_focus + 1, e->modifiers());
      break;
    case 0x21:
      MoveFocusByKey(m_focus - page, e->modifiers());
      break;
    case 0x22:
      MoveFocusByKey(m_focus + page, e->modifiers());
      break;
    case 0x24:
      MoveFocusByKey(0, e->modifiers());
      break;
    case 0x23:
      MoveFocusByKey(m_count - 1, e->modifiers());
      break;
    case 0x20:
      if ((e->modifiers() & Qt::ControlModifier) && m_focus >= 0) {
        SetSel(m_focus, !m_sel[m_focus]);
        RedrawItem(m_focus);
      }
      break;
    case 0x0D:
      if (m_focus >= 0) emit ItemActivate(m_focus);
      break;
    default:
      e->ignore();
      return;
  }
  e->accept();
}

void clsListViewControl::keyReleaseEvent(QKeyEvent* e) {
  if (e->isAutoRepeat()) return;
  emit KeyUp(VirtualKeyOf(e), ShiftStateOf(e));
}

void clsListViewControl::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  emit LostFocus();
}

// ---- dropped files ----

void clsListViewControl::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void clsListViewControl::dragMoveEvent(QDragMoveEvent* e) {
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void clsListViewControl::dropEvent(QDropEvent* e) {
  QStringList paths;
  for (const QUrl& url : e->mimeData()->urls())
    if (url.isLocalFile()) paths << RawName::FromFileUrl(url);
  e->acceptProposedAction();
  const QPoint p = e->position().toPoint();
  if (!paths.isEmpty()) emit FilesDropped(paths, p.x(), p.y());
}
