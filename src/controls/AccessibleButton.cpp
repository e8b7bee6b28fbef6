#include "controls/AccessibleButton.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "controls/PictureBox.h"

AccessibleButton::AccessibleButton(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {}

QString AccessibleButton::SpokenCaption(const QString& caption) {
  QString out;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    const bool between = caption[i] == u' ' && i > 0 && i + 1 < caption.size() &&
                         caption[i - 1].unicode() >= 0x2E80 && caption[i + 1].unicode() >= 0x2E80;
    if (!between) out += caption[i];
  }
  return out.trimmed();
}

QString AccessibleButton::text(QAccessible::Text t) const {
  switch (t) {
    case QAccessible::Name: {
      // A glyph (a window button's cross or arrow) says nothing: the tool tip names it then.
      const QString caption = SpokenCaption(widget()->accessibleName());
      const bool words = std::any_of(caption.cbegin(), caption.cend(), [](QChar c) { return c.isLetter(); });
      return words ? caption : widget()->toolTip();
    }
    case QAccessible::Description:
      return widget()->toolTip();
    default:
      return QAccessibleWidget::text(t);
  }
}

QStringList AccessibleButton::actionNames() const {
  return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void AccessibleButton::doAction(const QString& actionName) {
  if (actionName != pressAction()) {
    QAccessibleWidget::doAction(actionName);
    return;
  }
  auto* box = qobject_cast<PictureBox*>(widget());
  if (!box || !box->isEnabled() || !box->isVisible()) return;
  // After the reader's call has returned: a button may open a menu that waits for the user.
  QTimer::singleShot(0, box, [button = QPointer<PictureBox>(box)] {
    if (button) emit button->Click();
  });
}
