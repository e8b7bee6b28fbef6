#pragma once
// The now-playing notification through org.freedesktop.Notifications: one bubble per new song,
// each replacing the one before. Nothing happens when no notification service answers.

#include <QDBusConnection>
#include <QObject>
#include <QString>

class ArtCache;
class IDesktopPlayer;

class DesktopNotifier : public QObject {
  Q_OBJECT
 public:
  explicit DesktopNotifier(const QDBusConnection& bus, QObject* parent = nullptr);

  // Each new song the player announces (with the option on) becomes a bubble: its title, artist
  // and album, and its picture.
  void Follow(IDesktopPlayer& player, ArtCache& art);
  // `imagePath`: a picture file, or empty.
  void Show(const QString& summary, const QString& body, const QString& imagePath);
  // Artist and album, one a line, the empty ones left out.
  static QString Body(const QString& artist, const QString& album);
  // The id the service gave the last bubble; 0 before the first answer.
  uint LastId() const { return m_lastId; }

 signals:
  void Answered(uint id);  // the service took a bubble

 private:
  QDBusConnection m_bus;
  uint m_lastId = 0;
};
