#include "controls/clsNotifyIcon.h"

#include <QPixmap>
#include <QWidget>

clsNotifyIcon::clsNotifyIcon(QObject* parent) : QObject(parent) {}

clsNotifyIcon::~clsNotifyIcon() {
  if (m_tray) {
    m_tray->hide();
    delete m_tray;
  }
}

QString clsNotifyIcon::CutTip(const QString& sTip) {
  // The shell reads the tip up to its first zero unit.
  QString tip = sTip.left(kTipUnits);
  const qsizetype nul = tip.indexOf(QChar(0));
  if (nul >= 0) tip.truncate(nul);
  // Half a surrogate pair would show as a broken character.
  if (!tip.isEmpty() && tip.back().isHighSurrogate()) tip.chop(1);
  return tip;
}

void clsNotifyIcon::IconInit(QWidget* Frm) {
  m_frm = Frm;
  if (!m_tray) {
    m_tray = new QSystemTrayIcon(this);
    connect(m_tray, &QSystemTrayIcon::activated, this, &clsNotifyIcon::OnActivated);
  }
  QIcon icon = Frm ? Frm->windowIcon() : QIcon();
  if (icon.isNull()) {
    QPixmap blank(16, 16);
    blank.fill(QColor(0x22, 0x22, 0x22));
    icon = QIcon(blank);
  }
  m_tray->setIcon(icon);
}

bool clsNotifyIcon::Shown() const { return m_tray && m_tray->isVisible(); }

std::function<bool()> clsNotifyIcon::AvailableHook;

bool clsNotifyIcon::Available() {
  return AvailableHook ? AvailableHook() : QSystemTrayIcon::isSystemTrayAvailable();
}

bool clsNotifyIcon::IconAdd() {
  if (!m_tray || !Available()) return false;
  m_tray->show();
  return true;
}

void clsNotifyIcon::IconDelete() {
  if (m_tray && m_tray->isVisible()) m_tray->hide();
}

void clsNotifyIcon::IconTip(const QString& sTip) {
  m_sTip = CutTip(sTip);
  if (m_tray) m_tray->setToolTip(m_sTip);
}

void clsNotifyIcon::OnActivated(QSystemTrayIcon::ActivationReason reason) {
  if (reason == QSystemTrayIcon::Trigger)
    emit LButtonDown();
  else if (reason == QSystemTrayIcon::Context)
    emit RButtonDown();
}
