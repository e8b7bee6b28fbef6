#pragma once
// The tray icon with its tool tip and its left and right presses. On a desktop without a
// notification area every call does nothing.

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <functional>

class QWidget;

class clsNotifyIcon : public QObject {
  Q_OBJECT

 public:
  static constexpr int kTipUnits = 127;

  explicit clsNotifyIcon(QObject* parent = nullptr);
  ~clsNotifyIcon() override;

  void IconInit(QWidget* Frm);  // the form's icon becomes the tray icon; not shown yet
  // Shows the icon; false when the desktop has no notification area to show it in, so the
  // caller must not hide its window there.
  bool IconAdd();
  void IconDelete();
  void IconTip(const QString& sTip);  // kept to its first 127 UTF-16 units
  QString Tip() const { return m_sTip; }
  bool Shown() const;  // asked to be shown
  // Shown where the user can see it: embedded in a tray, or listed by the desktop's tray service
  // with a tray host to draw it. VisibleHook, when set, answers instead.
  bool IconVisible() const;
  std::function<bool()> VisibleHook;
  QSystemTrayIcon* Tray() const { return m_tray; }

  static QString CutTip(const QString& sTip);
  // Whether the desktop has a notification area; AvailableHook, when set, answers instead.
  bool Available() const;
  std::function<bool()> AvailableHook;

 signals:
  void RButtonDown();
  void LButtonDown();

 private:
  void OnActivated(QSystemTrayIcon::ActivationReason reason);

  QPointer<QWidget> m_frm;
  QPointer<QSystemTrayIcon> m_tray;
  QString m_sTip;
};
