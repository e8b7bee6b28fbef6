#include "windows/clsPlayList.h"

#include <QKeyEvent>
#include <algorithm>
#include <cmath>

#include "controls/AccessibleFactory.h"
#include "controls/ModTheme.h"
#include "controls/PictureBox.h"
#include "windows/IMainWindow.h"
#include "windows/TagReadAhead.h"
#include "windows/frmPlayList.h"

namespace {

constexpr std::uint32_t kFollowMark = 0x4A79FF;  // the colour of the rows that play next

}  // namespace

clsPlayList::clsPlayList(QObject* parent)
    : QObject(parent), m_readAhead(std::make_unique<TagReadAhead>(m_records)) {}

clsPlayList::~clsPlayList() {
  for (auto& p : m_pages) delete p.data();
  delete m_hidden.data();
}

void clsPlayList::Init(QWidget* container, PictureBox* tabs) {
  m_container = container;
  m_tabs = tabs;
  m_hidden = new frmPlayList(this, container);
  m_hidden->SetId(-1);
  m_hidden->hide();
  m_activeId = -2;
  if (tabs) {
    tabs->SetBackColor(ModTheme::kBack);
    connect(tabs, &PictureBox::MouseDown, this, &clsPlayList::OnMouseDown);
    connect(tabs, &PictureBox::MouseMove, this, &clsPlayList::OnMouseMove);
    connect(tabs, &PictureBox::MouseUp, this, &clsPlayList::OnMouseUp);
    connect(tabs, &PictureBox::DblClick, this, &clsPlayList::OnDblClick);
    connect(tabs, &PictureBox::MouseLeave, this, [this] { draw(false, -1, false); });
    connect(tabs, &PictureBox::Resize, this, [this] { draw(false, -1, false); });
    // Installed before the mark, whose filter then runs first: a key the strip takes lights it too.
    tabs->installEventFilter(this);
    m_focusMark = new FocusMark(tabs);
    connect(m_focusMark, &FocusMark::Changed, this, [this] { draw(false, -1, false); });
    AccessibleFactory::Mark(tabs, AccessibleFactory::Kind::TabStrip, this);
  }
}

frmPlayList* clsPlayList::GetOne(int ind) const {
  if (ind == -1) return m_hidden.data();
  if (ind >= 0 && ind < Count()) return m_pages[ind].data();
  return nullptr;
}

std::vector<frmPlayList*> clsPlayList::Tabs() const {
  std::vector<frmPlayList*> out;
  for (auto& p : m_pages) out.push_back(p.data());
  return out;
}

QString clsPlayList::Name(int ind) const {
  frmPlayList* p = ind >= 0 ? GetOne(ind) : nullptr;
  return p ? p->Title() : QString();
}

void clsPlayList::SetName(int ind, const QString& str) {
  if (ind < 0 || ind > hBound()) return;
  m_pages[ind]->SetTitle(str);
  draw(false, -1, false);
  TellReader(QAccessible::NameChanged, ind);
}

void clsPlayList::TellReader(QAccessible::Event what, int tab) {
  if (!m_tabs || !QAccessible::isActive() || tab < 0 || tab > hBound()) return;
  QAccessibleEvent event(m_tabs, what);
  event.setChild(tab);
  QAccessible::updateAccessibility(&event);
}

void clsPlayList::ChooseTab(int tab) {
  if (tab < 0 || tab > hBound() || tab == m_activeId) return;
  Activate(tab);
  ClickID = tab;
  // As a press on the tab does: the page that comes up is brought up to date.
  emit MouseDown(0);
}

QRect clsPlayList::TabRect(int tab) const {
  const int n = Count();
  if (!m_tabs || tab < 0 || tab >= n || m_tabs->width() < n) return QRect();
  const int w = m_tabs->width() / n;
  return QRect(tab * w, 0, w, m_tabs->height());
}

void clsPlayList::ReIndexPages() {
  for (int i = 0; i < Count(); ++i) m_pages[i]->SetId(i);
}

bool clsPlayList::Add(int after) {
  if (Count() >= kMaxPages) {
    if (IMainWindow* w = MainWindow()) w->ShowInformation(QString::fromUtf8(kLimitText));
    return false;
  }
  if (after == -1) after = hBound();
  auto* page = new frmPlayList(this, m_container.data());
  page->hide();
  int at = m_pages.empty() ? 0 : std::clamp(after + 1, 0, Count());
  m_pages.insert(m_pages.begin() + at, page);
  // A page put in before the active one: the same page stays active.
  if (m_activeId >= 0 && at <= m_activeId && Count() > 1) ++m_activeId;
  page->SetTitle(QStringLiteral("播放清單"));
  ReIndexPages();
  if (m_container) m_container->setFocus();
  return true;
}

bool clsPlayList::Create(int after) {
  const int base = after == -1 ? hBound() : after;
  if (!Add(after)) return false;
  Activate(base + 1);
  return true;
}

bool clsPlayList::RemovePage(int ind) {
  if (Count() <= 1 || ind < 0 || ind > hBound()) return false;
  frmPlayList* page = m_pages[ind].data();
  m_pages.erase(m_pages.begin() + ind);
  delete page;
  ReIndexPages();
  return true;
}

void clsPlayList::Delete(int ind) {
  if (!RemovePage(ind)) return;
  if (ind >= m_activeId) {
    ShowPage(m_activeId > hBound() ? hBound() : m_activeId);
  } else {
    --m_activeId;
    ShowPage(m_activeId);
  }
}

void clsPlayList::Activate(int ind) {
  if (ind < 0 || ind > hBound() || ind == m_activeId) return;
  HidePage(m_activeId);
  ShowPage(ind);
}

void clsPlayList::ShowPage(int ind) {
  frmPlayList* p = ind >= 0 ? GetOne(ind) : nullptr;
  if (!p) return;
  MoveSize(p);
  p->show();
  p->raise();
  m_activeId = ind;
  draw(true, -1, false);
  TellReader(QAccessible::Selection, ind);
  if (m_tabs && m_tabs->hasFocus()) TellReader(QAccessible::Focus, ind);
}

void clsPlayList::HidePage(int ind) {
  if (frmPlayList* p = ind >= 0 ? GetOne(ind) : nullptr) p->hide();
}

void clsPlayList::MoveSize(frmPlayList* page) {
  if (!page || !page->parentWidget()) return;
  const QWidget* parent = page->parentWidget();
  page->setGeometry(0, 0, parent->width(), parent->height());
}

int clsPlayList::TabAt(double x) const {
  const int n = Count();
  if (n == 0 || !m_tabs) return -1;
  const int width = m_tabs->width();
  if (width < n) return n - 1;  // too narrow to draw: everything hits the last tab
  const long long scaled = std::llround(x * n);
  return static_cast<int>(scaled / width);
}

void clsPlayList::draw(bool pressed, int hotID, bool pointerHot) {
  if (!m_tabs) return;
  PictureBox& box = *m_tabs;
  box.Cls();
  const int n = Count();
  const int W = box.ScaleWidth(), H = box.ScaleHeight();
  if (n == 0 || W < n) {
    box.Refresh();
    return;
  }
  const int w = W / n;
  QPainter& dc = box.Dc();
  for (int i = 0; i < n; ++i) {
    const int x = i * w;
    std::uint32_t frame, text;
    if (i == m_activeId && pressed) {
      ModTheme::FillRectBlended(dc, x + 2, 1, w - 3, H - 2, ModTheme::kBack, 240);
      frame = 0xFFFFFF, text = 0xFFFFFF;
    } else if (i == m_activeId) {
      ModTheme::FillRectBlended(dc, x + 2, 1, w - 3, H - 2, ModTheme::kBack, 230);
      frame = ModTheme::kText, text = 0xDFDFBE;
    } else if (i == hotID && pointerHot) {
      ModTheme::FillRectBlended(dc, x + 2, 1, w - 3, H - 2, 0x333333, 255);
      frame = 0xBBBBBB, text = 0xBBBBBB;
    } else if (i == hotID) {
      ModTheme::FillRectBlended(dc, x + 2, 1, w - 3, H - 2, ModTheme::kBack, 220);
      frame = 0xFF9A00, text = 0xFF9A00;
    } else {
      ModTheme::FillRectBlended(dc, x, 0, w - 1, H, ModTheme::kBack, 255);
      frame = ModTheme::kFrame, text = 0x444444;
    }
    box.Line(x + 1, 0, x + w - 1, 0, frame);
    box.Line(x + 1, H - 1, x + w - 1, H - 1, frame);
    box.Line(x + 1, 0, x + 1, H, frame);
    box.Line(x + w - 1, 0, x + w - 1, H, frame);
    const QPen old = dc.pen();
    dc.setPen(BgrColour(text));
    ModTheme::DrawTextInBox(dc, m_pages[i]->Title(), x + 3, H / 2 - 12, w - 5, H, 1);
    dc.setPen(old);
    if (i == m_activeId && FocusShown() && w > 8 && H > 6) {
      const int l = x + 4, r = x + w - 3, t = 3, b = H - 4;
      box.Line(l, t, r, t, ModTheme::FocusMark);
      box.Line(l, b, r, b, ModTheme::FocusMark);
      box.Line(l, t, l, b + 1, ModTheme::FocusMark);
      box.Line(r - 1, t, r - 1, b + 1, ModTheme::FocusMark);
    }
    // A playlist that follows folders: a small mark in the tab's top right corner.
    if (!m_pages[i]->Core().WatchedFolders.isEmpty() && w > 12) {
      const QBrush brush = dc.brush();
      dc.setBrush(BgrColour(kFollowMark));
      dc.setPen(Qt::NoPen);
      dc.drawEllipse(QRect(x + w - 8, 3, 4, 4));
      dc.setBrush(brush);
      dc.setPen(old);
    }
  }
  box.Refresh();
}

bool clsPlayList::FocusShown() const { return m_focusMark && m_focusMark->Shown(); }

bool clsPlayList::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_tabs || event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->modifiers() & ~(Qt::KeypadModifier)) return false;
  int to;
  switch (key->key()) {
    case Qt::Key_Left:
      to = m_activeId - 1;
      break;
    case Qt::Key_Right:
      to = m_activeId + 1;
      break;
    case Qt::Key_Home:
      to = 0;
      break;
    case Qt::Key_End:
      to = hBound();
      break;
    default:
      return false;
  }
  ChooseTab(to);
  return true;
}

void clsPlayList::Sort(int Id, int newID) {
  if (m_dblFlag) {
    m_dblFlag = false;
    return;
  }
  if (Id < 0 || Id > hBound() || newID < 0 || newID > hBound() || Id == newID) return;
  QPointer<frmPlayList> moved = m_pages[Id];
  m_pages.erase(m_pages.begin() + Id);
  m_pages.insert(m_pages.begin() + newID, moved);
  ReIndexPages();
  // Shown afterwards: the moved page alone.
  for (int i = 0; i < Count(); ++i)
    if (i != newID) m_pages[i]->hide();
  m_activeId = -2;
  ShowPage(newID);
}

void clsPlayList::OnMouseDown(int button, int, double x, double) {
  ClickID = TabAt(x);
  if (button == 1) {
    m_dragFlag = true;
    draw(true, -1, false);
    if (ClickID >= 0 && ClickID <= hBound() && ClickID != m_activeId) Activate(ClickID);
  }
  emit MouseDown(button);
}

void clsPlayList::OnMouseMove(int button, int, double x, double y) {
  const int t = TabAt(x);
  if (!m_dragFlag) {
    if (m_tabs && x >= 0 && x <= m_tabs->ScaleWidth() && y >= 0 && y <= m_tabs->ScaleHeight())
      draw(false, t, true);
    else
      draw(false, -1, false);
  }
  if (button == 1 && t >= 0 && t <= hBound() && t != ClickID) {
    // The step that Sort ignores after a double click moves nothing, so the tab the user holds
    // is still the one at ClickID: the drag goes on with it.
    const bool ignored = m_dblFlag;
    Sort(ClickID, t);
    if (!ignored) ClickID = t;
  }
}

void clsPlayList::OnMouseUp(int button, int, double, double) {
  emit MouseUp(button);
  m_dragFlag = false;
  draw(false, -1, false);
}

void clsPlayList::OnDblClick() {
  m_dblFlag = true;
  emit DblClick();
}
