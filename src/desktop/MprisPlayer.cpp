#include "desktop/MprisPlayer.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <cmath>

#include "app/ArtCache.h"
#include "audio/ModBass.h"
#include "desktop/MprisPlayerAdaptor.h"
#include "desktop/MprisPropertiesAdaptor.h"
#include "desktop/MprisRootAdaptor.h"
#include "platform/ModSetting.h"
#include "platform/RawName.h"
#include "playback/PlayMode.h"

namespace {

const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

qlonglong Micro(double seconds) {
  return std::isfinite(seconds) ? qlonglong(std::llround(seconds * 1e6)) : 0;
}

// Values compared as text, so that D-Bus types without an equality of their own compare too.
QString Key(const QVariant& v) {
  if (v.metaType() == QMetaType::fromType<QDBusObjectPath>()) return v.value<QDBusObjectPath>().path();
  if (v.metaType() == QMetaType::fromType<QVariantMap>()) {
    QString out;
    const QVariantMap m = v.toMap();
    for (auto it = m.begin(); it != m.end(); ++it)
      out += it.key() + QLatin1Char('=') + Key(it.value()) + QLatin1Char(';');
    return out;
  }
  if (v.metaType() == QMetaType::fromType<QStringList>()) return v.toStringList().join(QChar(0));
  return v.toString();
}

}  // namespace

MprisPlayer::MprisPlayer(IDesktopPlayer& window, ArtCache& art, const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_window(window), m_art(art), m_bus(bus) {
  m_root = new MprisRootAdaptor(this);
  m_player = new MprisPlayerAdaptor(this);
  m_properties = new MprisPropertiesAdaptor(this);
  QPointer<MprisPlayer> self(this);
  m_window.FollowChanges(
      [self] {
        if (self) self->Changed();
      },
      [self] {
        if (self) emit self->m_player->Seeked(self->Position());
      });
}

bool MprisPlayer::Playing() const { return m_window.PlaybackState() == IDesktopPlayer::State::Playing; }

MprisPlayer::~MprisPlayer() {
  if (m_service.isEmpty()) return;
  m_bus.unregisterObject(kObjectPath);
  m_bus.unregisterService(m_service);
}

bool MprisPlayer::Register() {
  if (!m_bus.isConnected()) return false;
  if (!m_bus.registerObject(kObjectPath, this)) return false;
  QString name = QStringLiteral("org.mpris.MediaPlayer2.sonvale");
  // A player on another data folder already has the name: the MPRIS way for a second instance.
  if (!m_bus.registerService(name)) {
    name += QStringLiteral(".instance") + QString::number(QCoreApplication::applicationPid());
    if (!m_bus.registerService(name)) {
      m_bus.unregisterObject(kObjectPath);
      return false;
    }
  }
  m_service = name;
  m_announced = State();
  return true;
}

void MprisPlayer::Changed() {
  if (m_pending || m_service.isEmpty()) return;
  m_pending = true;
  QTimer::singleShot(0, this, &MprisPlayer::SendChanges);
}

void MprisPlayer::SendChanges() {
  m_pending = false;
  const QVariantMap now = State();
  QVariantMap changed;
  for (auto it = now.begin(); it != now.end(); ++it)
    if (!m_announced.contains(it.key()) || Key(m_announced.value(it.key())) != Key(it.value()))
      changed.insert(it.key(), it.value());
  m_announced = now;
  if (changed.isEmpty()) return;
  QDBusMessage signal = QDBusMessage::createSignal(
      kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
  signal << kPlayerInterface << changed << QStringList();
  m_bus.send(signal);
}

QVariantMap MprisPlayer::State() {
  return {{QStringLiteral("PlaybackStatus"), PlaybackStatus()},
          {QStringLiteral("LoopStatus"), LoopStatus()},
          {QStringLiteral("Shuffle"), Shuffle()},
          {QStringLiteral("Metadata"), Metadata()},
          {QStringLiteral("Volume"), Volume()},
          {QStringLiteral("CanGoNext"), CanGoNext()},
          {QStringLiteral("CanGoPrevious"), CanGoNext()},
          {QStringLiteral("CanPlay"), CanPlay()},
          {QStringLiteral("CanPause"), CanPlay()},
          {QStringLiteral("CanSeek"), CanSeek()}};
}

// ---------------------------------------------------------------- commands

void MprisPlayer::Transport(Command c) {
  // The buttons' own actions; Play and Pause only where the button would be the one shown, so
  // that Play on a playing song does not start it again.
  switch (c) {
    case Command::Next:
      m_window.Next();
      break;
    case Command::Previous:
      m_window.Previous();
      break;
    case Command::Pause:
      if (Playing()) m_window.Pause();
      break;
    case Command::PlayPause:
      if (Playing())
        m_window.Pause();
      else
        m_window.Play();
      break;
    case Command::Stop:
      m_window.Stop();
      break;
    case Command::Play:
      if (!Playing()) m_window.Play();
      break;
  }
}

void MprisPlayer::Seek(qlonglong offsetUs) {
  if (!CanSeek()) return;
  const double target = m_window.TrackPosition() + double(offsetUs) / 1e6;
  if (target > m_window.TrackLength()) {
    m_window.Next();  // past the end: the next song, as MPRIS has it
    return;
  }
  m_window.SeekTo(std::max(0.0, target));
}

void MprisPlayer::SetPosition(const QString& trackId, qlonglong positionUs) {
  if (!CanSeek() || trackId != TrackId(m_window.NowItem())) return;  // a stale request
  if (positionUs < 0 || positionUs > Micro(m_window.TrackLength())) return;
  m_window.SeekTo(double(positionUs) / 1e6);
}

void MprisPlayer::OpenUri(const QString& uri) {
  const QUrl url(uri);
  if (!url.isLocalFile()) {
    if (calledFromDBus())
      sendErrorReply(QDBusError::NotSupported, QStringLiteral("only file URIs are opened"));
    return;
  }
  m_window.OpenPaths({RawName::FromFileUrl(url)});
}

void MprisPlayer::ReplyError(QDBusError::ErrorType type, const QString& why) const {
  if (calledFromDBus()) sendErrorReply(type, why);
}

void MprisPlayer::Raise() { m_window.RaiseWindow(); }

void MprisPlayer::Quit() {
  // After the reply has gone: the exit command ends the event loop.
  QPointer<MprisPlayer> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self) self->m_window.Quit();
  });
}

// ---------------------------------------------------------------- properties

QString MprisPlayer::PlaybackStatus() const {
  switch (m_window.PlaybackState()) {
    case IDesktopPlayer::State::Playing:
      return QStringLiteral("Playing");
    case IDesktopPlayer::State::Paused:
      return QStringLiteral("Paused");
    case IDesktopPlayer::State::Stopped:
      break;
  }
  return QStringLiteral("Stopped");
}

QString MprisPlayer::LoopStatus() const {
  switch (m_window.LoopIndex()) {
    case PlayMode::SingleSong:
      return QStringLiteral("Track");
    case PlayMode::LoopAll:
    case PlayMode::Shuffle:  // shuffle goes on through the whole list
      return QStringLiteral("Playlist");
    default:
      return QStringLiteral("None");
  }
}

void MprisPlayer::SetLoopStatus(const QString& status) {
  int mode;
  if (status == QLatin1String("None"))
    mode = PlayMode::NoLoop;
  else if (status == QLatin1String("Track"))
    mode = PlayMode::SingleSong;
  else if (status == QLatin1String("Playlist"))
    mode = Shuffle() ? PlayMode::Shuffle : PlayMode::LoopAll;
  else {
    ReplyError(QDBusError::InvalidArgs, QStringLiteral("LoopStatus is None, Track or Playlist"));
    return;
  }
  if (mode == m_window.LoopIndex()) return;
  m_window.SetLoopIndex(mode);
}

bool MprisPlayer::Shuffle() const { return m_window.LoopIndex() == PlayMode::Shuffle; }

void MprisPlayer::SetShuffle(bool on) {
  if (on == Shuffle()) return;
  m_window.SetLoopIndex(on ? PlayMode::Shuffle : PlayMode::LoopAll);
}

QString MprisPlayer::TrackId(const ItemPtr& item) {
  if (!item) return NoTrack();
  auto it = m_tracks.find(item.get());
  if (it == m_tracks.end() || it->second.item.expired()) {
    // Records that are gone would keep their entries (and a reused address its old id).
    std::erase_if(m_tracks, [](const auto& t) { return t.second.item.expired(); });
    it = m_tracks.insert_or_assign(item.get(), Track{item, m_nextTrack++}).first;
  }
  return QStringLiteral("/org/sonvale/track/") + QString::number(it->second.id);
}

QVariantMap MprisPlayer::Metadata() {
  const ItemPtr e = m_window.NowItem();
  if (!e || !m_window.SongOpen()) return {};
  QVariantMap m;
  m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(TrackId(e))));
  m.insert(QStringLiteral("mpris:length"), Micro(m_window.TrackLength()));
  m.insert(QStringLiteral("xesam:title"), e->Title.isEmpty() ? e->FullTitle.toString() : e->Title.toString());
  if (!e->Artist.isEmpty()) m.insert(QStringLiteral("xesam:artist"), QStringList{e->Artist});
  if (!e->Album.isEmpty()) m.insert(QStringLiteral("xesam:album"), e->Album.toString());
  if (const int track = ModSetting::LeadingInt(e->Track); track > 0)
    m.insert(QStringLiteral("xesam:trackNumber"), track);
  // A song from a relative playlist line keeps the "odd/../music" of its path; players and
  // desktop widgets compare the address as text. A name that is not UTF-8 keeps its bytes.
  const QString file = QDir::cleanPath(QFileInfo(e->File).absoluteFilePath());
  m.insert(QStringLiteral("xesam:url"), RawName::FileUrl(file));
  // The lyrics the song shows, without their times.
  if (const QString lyrics = m_window.LyricsText(); !lyrics.isEmpty())
    m.insert(QStringLiteral("xesam:asText"), lyrics);
  const QString art = m_art.PictureUri(e->File);
  if (!art.isEmpty()) m.insert(QStringLiteral("mpris:artUrl"), art);
  return m;
}

double MprisPlayer::Volume() const { return m_window.Volume() / 10000.0; }

void MprisPlayer::SetRate(double rate) {
  if (rate == 0.0)
    Transport(Command::Pause);
  else if (rate != 1.0)
    ReplyError(QDBusError::InvalidArgs, QStringLiteral("Rate is 1"));
}

void MprisPlayer::SetVolume(double volume) {
  // Beyond the ends is the nearest end, as MPRIS has it; only a level that is no number is refused.
  if (!std::isfinite(volume)) {
    ReplyError(QDBusError::InvalidArgs, QStringLiteral("Volume is a finite number"));
    return;
  }
  m_window.SetVolumeLevel(int(std::lround(std::clamp(volume, 0.0, 1.0) * 10000)));
}

qlonglong MprisPlayer::Position() const { return Micro(m_window.TrackPosition()); }
bool MprisPlayer::CanGoNext() const { return m_window.ActiveListCount() > 0; }
bool MprisPlayer::CanPlay() const { return m_window.ActiveListCount() > 0 || m_window.SongOpen(); }
bool MprisPlayer::CanSeek() const { return m_window.SongOpen() && m_window.TrackLength() > 0; }

QStringList MprisPlayer::SupportedMimeTypes() const {
  QStringList out;
  QMimeDatabase db;
  QStringList exts = ModBass::SupportedExtPattern.split(QLatin1Char('|'), Qt::SkipEmptyParts);
  exts << QStringLiteral("m3u") << QStringLiteral("m3u8") << QStringLiteral("pls") << QStringLiteral("cue");
  for (const QString& ext : exts)
    for (const QMimeType& t : db.mimeTypesForFileName(QStringLiteral("x.") + ext))
      if (!t.isDefault() && !out.contains(t.name())) out << t.name();
  return out;
}
