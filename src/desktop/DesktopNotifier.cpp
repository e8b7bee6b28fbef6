#include "desktop/DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>

#include "app/ArtCache.h"
#include "desktop/IDesktopPlayer.h"
#include "platform/RawName.h"

DesktopNotifier::DesktopNotifier(const QDBusConnection& bus, QObject* parent) : QObject(parent), m_bus(bus) {}

void DesktopNotifier::Follow(IDesktopPlayer& player, ArtCache& art) {
  QPointer<DesktopNotifier> self(this);
  player.FollowAnnouncements([self, &player, &art] {
    const ItemPtr e = player.NowItem();
    if (!self || !e) return;
    self->Show(e->Title.isEmpty() ? e->FullTitle.toString() : e->Title.toString(), Body(e->Artist, e->Album),
               art.PicturePath(e->File));
  });
}

QString DesktopNotifier::Body(const QString& artist, const QString& album) {
  QStringList lines;
  for (const QString& s : {artist, album})
    if (!s.trimmed().isEmpty()) lines << s;
  return lines.join(QLatin1Char('\n'));
}

void DesktopNotifier::Show(const QString& summary, const QString& body, const QString& imagePath) {
  if (!m_bus.isConnected()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("sonvale")}};
  if (!imagePath.isEmpty()) hints.insert(QStringLiteral("image-path"), RawName::FileUrl(imagePath));
  // The body is markup for many services: the song's own texts are not.
  call << QStringLiteral("Sonvale") << m_lastId << QStringLiteral("sonvale") << summary
       << body.toHtmlEscaped() << QStringList() << hints << qint32(-1);
  // Asked without waiting: a service that never answers must not hold the window.
  auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusPendingReply<uint> reply = *w;
    if (reply.isError()) return;
    m_lastId = reply.value();
    emit Answered(m_lastId);
  });
}
