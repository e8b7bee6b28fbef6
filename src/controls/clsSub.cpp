#include "controls/clsSub.h"

#include <QEvent>
#include <algorithm>

ISubclass::~ISubclass() { clsSub::ForgetEverywhere(this); }

std::vector<clsSub*>& clsSub::Instances() {
  static std::vector<clsSub*> all;
  return all;
}

clsSub::clsSub(QObject* parent) : QObject(parent) { Instances().push_back(this); }

clsSub::~clsSub() {
  auto& all = Instances();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  for (const Hook& h : m_hooks)
    if (h.wnd) h.wnd->removeEventFilter(this);
}

clsSub& clsSub::Shared() {
  static clsSub* shared = new clsSub;  // deliberately never deleted: hooks may be cleared at exit
  return *shared;
}

bool clsSub::HookSet(ISubclass* thing, QObject* hWnd, std::intptr_t dwRefData) {
  if (!thing || !hWnd || IsHooked(thing, hWnd)) return false;
  const bool first =
      std::none_of(m_hooks.begin(), m_hooks.end(), [&](const Hook& h) { return h.key == hWnd; });
  m_hooks.push_back(Hook{hWnd, hWnd, hWnd->metaObject(), thing, dwRefData});
  if (first) {
    hWnd->installEventFilter(this);
    connect(hWnd, &QObject::destroyed, this, [this, hWnd] { Forget(hWnd); });
  }
  return true;
}

bool clsSub::HookClear(ISubclass* thing, QObject* hWnd) {
  auto it = std::find_if(m_hooks.begin(), m_hooks.end(),
                         [&](const Hook& h) { return h.thing == thing && h.key == hWnd; });
  if (it == m_hooks.end()) return false;
  QPointer<QObject> wnd = it->wnd;
  m_hooks.erase(it);
  const bool last =
      std::none_of(m_hooks.begin(), m_hooks.end(), [&](const Hook& h) { return h.key == hWnd; });
  if (last && wnd) {
    wnd->removeEventFilter(this);
    disconnect(wnd, &QObject::destroyed, this, nullptr);
  }
  return true;
}

void clsSub::HookClearAll(ISubclass* thing) {
  std::vector<const QObject*> wnds;
  for (const Hook& h : m_hooks)
    if (h.thing == thing) wnds.push_back(h.key);
  for (const QObject* w : wnds) HookClear(thing, const_cast<QObject*>(w));
}

bool clsSub::IsHooked(const ISubclass* thing, const QObject* hWnd) const {
  return std::any_of(m_hooks.begin(), m_hooks.end(),
                     [&](const Hook& h) { return h.thing == thing && h.key == hWnd && h.wnd; });
}

void clsSub::Forget(QObject* wnd) {
  m_hooks.erase(std::remove_if(m_hooks.begin(), m_hooks.end(), [&](const Hook& h) { return h.key == wnd; }),
                m_hooks.end());
}

void clsSub::ForgetEverywhere(ISubclass* thing) {
  for (clsSub* sub : Instances()) sub->HookClearAll(thing);
}

bool clsSub::HookDefault(QObject* hWnd, QEvent* event) {
  if (!hWnd || !event) return false;
  return hWnd->event(event);
}

bool clsSub::eventFilter(QObject* watched, QEvent* event) {
  // A widget being torn down still sends events (focus, hide) from its base class destructor,
  // when its own class is already gone.
  const QMetaObject* type = watched->metaObject();
  for (const Hook& h : m_hooks)
    if (h.key == watched && h.type != type) {
      Forget(watched);
      break;
    }
  std::vector<Hook> chain;
  for (auto it = m_hooks.rbegin(); it != m_hooks.rend(); ++it)
    if (it->key == watched) chain.push_back(*it);
  if (chain.empty()) return false;
  QPointer<QObject> alive(watched);
  QPointer<clsSub> self(this);
  for (const Hook& h : chain) {
    // An earlier handler may have cleared this hook, destroyed the widget, or this service.
    if (!alive || !self || !IsHooked(h.thing, watched)) return false;
    bool handled = false;
    h.thing->WindowProc(handled, watched, event, h.ref);
    if (handled) return true;
  }
  return false;
}
