#include "controls/clsNotifyIcon.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QWidget>

#include "controls/AppIcon.h"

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
  if (icon.isNull()) icon = AppIcon();
  m_tray->setIcon(icon);
}

bool clsNotifyIcon::Shown() const { return m_tray && m_tray->isVisible(); }

namespace {

// The tray service of the desktop lists the icons it has; ours is one owned by this process,
// whichever connection the toolkit registered it from.
bool ListedByTrayService() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()) return false;
  const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
  if (!bus.interface()->isServiceRegistered(watcher)) return false;
  auto property = [&](const QString& name) {
    QDBusMessage get = QDBusMessage::createMethodCall(watcher, QStringLiteral("/StatusNotifierWatcher"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << watcher << name;
    const QDBusMessage reply = bus.call(get, QDBus::Block, 500);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
               ? reply.arguments().first().value<QDBusVariant>().variant()
               : QVariant();
  };
  if (!property(QStringLiteral("IsStatusNotifierHostRegistered")).toBool()) return false;
  const auto pid = static_cast<uint>(QCoreApplication::applicationPid());
  for (const QString& item : property(QStringLiteral("RegisteredStatusNotifierItems")).toStringList()) {
    const QString service = item.section(u'/', 0, 0);
    if (!service.isEmpty() && bus.interface()->servicePid(service).value() == pid) return true;
  }
  return false;
}

}  // namespace

bool clsNotifyIcon::IconVisible() const {
  if (VisibleHook) return VisibleHook();
  if (!m_tray || !m_tray->isVisible()) return false;
  if (!m_tray->geometry().isEmpty()) return true;  // embedded in a tray window
  return ListedByTrayService();
}

bool clsNotifyIcon::Available() const {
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
