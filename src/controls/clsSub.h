#pragma once
// The window hook service: hands every event of a hooked widget to an object's WindowProc before
// the widget's own handling.
//
// Contract: for each event to a hooked widget, bHandled starts false and WindowProc is called;
// if it sets bHandled the widget's own handling does not run (the event is consumed). A
// WindowProc that wants to act after the normal handling calls HookDefault itself and then sets
// bHandled, so the event is not handled twice. When a widget is destroyed its hooks go with it,
// and an object's hooks go when the object is destroyed: a WindowProc is never called for a
// widget that is gone nor on an object that is gone. Hooks of one widget run newest first.

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <vector>

class QEvent;

class ISubclass {
 public:
  virtual ~ISubclass();
  // hWnd: the hooked object the event is for. The return value is kept for callers of
  // HookDefault-like chains; the hook itself only looks at bHandled.
  virtual std::intptr_t WindowProc(bool& bHandled, QObject* hWnd, QEvent* event, std::intptr_t dwRefData) = 0;
};

class clsSub : public QObject {
  Q_OBJECT

 public:
  explicit clsSub(QObject* parent = nullptr);
  ~clsSub() override;

  // The instance the slider, the list view and the edit boxes share; lives for the whole run.
  static clsSub& Shared();

  bool HookSet(ISubclass* thing, QObject* hWnd, std::intptr_t dwRefData = 0);
  bool HookClear(ISubclass* thing, QObject* hWnd);
  void HookClearAll(ISubclass* thing);
  bool IsHooked(const ISubclass* thing, const QObject* hWnd) const;
  // Runs the object's own handling of the event now; returns whether it accepted it.
  static bool HookDefault(QObject* hWnd, QEvent* event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Hook {
    QPointer<QObject> wnd;
    const QObject* key;       // the widget's address, still comparable once it is gone
    const QMetaObject* type;  // its class when hooked: a change means it is being torn down
    ISubclass* thing;
    std::intptr_t ref;
  };
  void Forget(QObject* wnd);
  static void ForgetEverywhere(ISubclass* thing);
  friend class ISubclass;

  std::vector<Hook> m_hooks;
  static std::vector<clsSub*>& Instances();
};
