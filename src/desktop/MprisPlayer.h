#pragma once
// The player on the session bus as org.mpris.MediaPlayer2.sonvale (MPRIS 2.2): desktop widgets,
// media keys and playerctl drive it. Every command runs the code of the matching button or menu
// entry, so play modes, cue tracks and the queued next song behave as they do on screen; every
// change of song, state, mode or volume is announced with PropertiesChanged.

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QVariantMap>
#include <memory>
#include <unordered_map>

#include "desktop/IDesktopPlayer.h"
#include "model/clsItem.h"

class ArtCache;
class MprisRootAdaptor;
class MprisPlayerAdaptor;
class MprisPropertiesAdaptor;

class MprisPlayer : public QObject, protected QDBusContext {
  Q_OBJECT
 public:
  MprisPlayer(IDesktopPlayer& window, ArtCache& art, const QDBusConnection& bus, QObject* parent = nullptr);
  ~MprisPlayer() override;

  // Puts the object on the bus and takes the name; false without a bus (the player runs on).
  bool Register();
  QString ServiceName() const { return m_service; }

  // --- what the adaptors ask and do ---
  enum class Command { Next, Previous, Pause, PlayPause, Stop, Play };
  void Transport(Command c);
  void Seek(qlonglong offsetUs);
  void SetPosition(const QString& trackId, qlonglong positionUs);
  void OpenUri(const QString& uri);
  void Raise();
  void Quit();
  QString PlaybackStatus() const;
  QString LoopStatus() const;
  void SetLoopStatus(const QString& status);
  bool Shuffle() const;
  void SetShuffle(bool on);
  void SetRate(double rate);  // one speed only; 0 pauses, as MPRIS has it
  QVariantMap Metadata();
  double Volume() const;
  void SetVolume(double volume);
  qlonglong Position() const;
  bool CanGoNext() const;
  bool CanPlay() const;
  bool CanSeek() const;
  QStringList SupportedMimeTypes() const;

  // The error reply of the D-Bus call being served; nothing outside one.
  void ReplyError(QDBusError::ErrorType type, const QString& why) const;

  static QString NoTrack() { return QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"); }

 private:
  bool Playing() const;
  void Changed();       // something may have changed: compared once the event loop is back
  void SendChanges();   // PropertiesChanged with what differs from the last announcement
  QVariantMap State();  // every announced property of the player interface
  QString TrackId(const ItemPtr& item);

  IDesktopPlayer& m_window;
  ArtCache& m_art;
  QDBusConnection m_bus;
  QString m_service;
  MprisRootAdaptor* m_root = nullptr;
  MprisPlayerAdaptor* m_player = nullptr;
  MprisPropertiesAdaptor* m_properties = nullptr;
  QVariantMap m_announced;
  bool m_pending = false;
  struct Track {
    std::weak_ptr<clsItem> item;
    quint64 id;
  };
  std::unordered_map<const clsItem*, Track> m_tracks;  // a record keeps its id while it lives
  quint64 m_nextTrack = 1;
};
