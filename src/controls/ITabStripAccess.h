#pragma once
// What a tab strip tells a screen reader about its tabs, and how the reader picks one.

#include <QRect>
#include <QString>

class ITabStripAccess {
 public:
  virtual ~ITabStripAccess() = default;
  virtual int TabCount() const = 0;
  virtual QString TabName(int tab) const = 0;
  virtual int CurrentTab() const = 0;
  virtual void ChooseTab(int tab) = 0;
  virtual QRect TabRect(int tab) const = 0;  // in the strip's pixels
};
