#include "desktop/ModDesktop.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>

#include "platform/RawName.h"

namespace ModDesktop {

namespace {
std::function<void(const QString&)>& Hook() {
  static std::function<void(const QString&)> hook;
  return hook;
}
}  // namespace

void SetHook(std::function<void(const QString&)> hook) { Hook() = std::move(hook); }

void OpenUrl(const QUrl& url) {
  if (Hook()) {
    Hook()(url.toString(QUrl::FullyEncoded));
    return;
  }
  QDesktopServices::openUrl(url);
}

void ShowFile(const QString& path) {
  const QUrl uri(RawName::FileUrl(QFileInfo(path).absoluteFilePath()));
  if (Hook()) {
    Hook()(QStringLiteral("show:") + uri.toString(QUrl::FullyEncoded));
    return;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected()) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{uri.toString(QUrl::FullyEncoded)} << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
    if (reply.type() == QDBusMessage::ReplyMessage) return;
  }
  QDesktopServices::openUrl(QUrl(RawName::FileUrl(QFileInfo(path).absolutePath())));
}

}  // namespace ModDesktop
