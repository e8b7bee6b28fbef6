#include "windows/MprisPlayer.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QMimeDatabase>
#include <QTimer>
#include <QUrl>
#include <cmath>

#include "app/ArtCache.h"
#include "audio/AudioLibrary.h"
#include "audio/ModBass.h"
#include "info/modLrc.h"
#include "platform/ModSetting.h"
#include "windows/MprisPlayerAdaptor.h"
#include "windows/MprisRootAdaptor.h"
#include "windows/frmMain.h"

namespace {

const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

qlonglong Micro(double seconds) {
  return std::isfinite(seconds) ? qlonglong(std::llround(seconds * 1e6)) : 0;
}

AudioLibrary::Activity Activity() {
  return AudioLibrary::Activity(AudioLibrary::ChannelIsActive(ModBass::CurrentStream));
}

bool Playing() {
  const auto a = Activity();
  return a == AudioLibrary::Playing || a == AudioLibrary::Stalled;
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

MprisPlayer::MprisPlayer(frmMain& window, ArtCache& art, const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_window(window), m_art(art), m_bus(bus) {
  m_root = new MprisRootAdaptor(this);
  m_player = new MprisPlayerAdaptor(this);
  connect(&m_window, &frmMain::PlayerChanged, this, &MprisPlayer::Changed);
  connect(&m_window, &frmMain::PositionJumped, this, [this] { emit m_player->Seeked(Position()); });
}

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
      m_window.cmdPlay_Click(4);
      break;
    case Command::Previous:
      m_window.cmdPlay_Click(3);
      break;
    case Command::Pause:
      if (Playing()) m_window.cmdPlay_Click(1);
      break;
    case Command::PlayPause:
      m_window.cmdPlay_Click(Playing() ? 1 : 0);
      break;
    case Command::Stop:
      m_window.cmdPlay_Click(2);
      break;
    case Command::Play:
      if (!Playing()) m_window.cmdPlay_Click(0);
      break;
  }
}

void MprisPlayer::Seek(qlonglong offsetUs) {
  if (!CanSeek()) return;
  const double target = m_window.TrackPosition() + double(offsetUs) / 1e6;
  if (target > m_window.TrackLength()) {
    m_window.cmdPlay_Click(4);  // past the end: the next song, as MPRIS has it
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
  m_window.OpenPaths({url.toLocalFile()});
}

void MprisPlayer::Raise() { m_window.RaiseWindow(); }

void MprisPlayer::Quit() {
  // After the reply has gone: the exit command ends the event loop.
  QTimer::singleShot(0, &m_window, [w = &m_window] { w->cmdPlay_Click(10); });
}

// ---------------------------------------------------------------- properties

QString MprisPlayer::PlaybackStatus() const {
  switch (Activity()) {
    case AudioLibrary::Playing:
    case AudioLibrary::Stalled:
      return QStringLiteral("Playing");
    case AudioLibrary::Paused:
      return QStringLiteral("Paused");
    default:
      return QStringLiteral("Stopped");
  }
}

QString MprisPlayer::LoopStatus() const {
  switch (ModSetting::LoopIndex) {
    case 2:
      return QStringLiteral("Track");
    case 3:
    case 4:  // shuffle goes on through the whole list
      return QStringLiteral("Playlist");
    default:
      return QStringLiteral("None");
  }
}

void MprisPlayer::SetLoopStatus(const QString& status) {
  int mode;
  if (status == QLatin1String("None"))
    mode = 1;
  else if (status == QLatin1String("Track"))
    mode = 2;
  else if (status == QLatin1String("Playlist"))
    mode = ModSetting::LoopIndex == 4 ? 4 : 3;
  else {
    if (calledFromDBus()) sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("None, Track or Playlist"));
    return;
  }
  if (mode == ModSetting::LoopIndex) return;
  m_window.SetPlayMode(mode);
  m_window.DrawButton(5, frmMain::Look::Normal);
}

bool MprisPlayer::Shuffle() const { return ModSetting::LoopIndex == 4; }

void MprisPlayer::SetShuffle(bool on) {
  if (on == Shuffle()) return;
  m_window.SetPlayMode(on ? 4 : 3);
  m_window.DrawButton(5, frmMain::Look::Normal);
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
  if (!e || ModBass::CurrentStream == 0) return {};
  QVariantMap m;
  m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(TrackId(e))));
  m.insert(QStringLiteral("mpris:length"), Micro(m_window.TrackLength()));
  m.insert(QStringLiteral("xesam:title"), e->Title.isEmpty() ? e->FullTitle.toString() : e->Title.toString());
  if (!e->Artist.isEmpty()) m.insert(QStringLiteral("xesam:artist"), QStringList{e->Artist});
  if (!e->Album.isEmpty()) m.insert(QStringLiteral("xesam:album"), e->Album.toString());
  if (const int track = ModSetting::LeadingInt(e->Track); track > 0)
    m.insert(QStringLiteral("xesam:trackNumber"), track);
  m.insert(QStringLiteral("xesam:url"), QUrl::fromLocalFile(e->File).toString(QUrl::FullyEncoded));
  // The lyrics the song shows, without their times.
  if (const QString lyrics = modLrc::PlainText(); !lyrics.isEmpty())
    m.insert(QStringLiteral("xesam:asText"), lyrics);
  const QString art = m_art.PictureUri(e->File);
  if (!art.isEmpty()) m.insert(QStringLiteral("mpris:artUrl"), art);
  return m;
}

double MprisPlayer::Volume() const { return ModSetting::SavedVolume / 10000.0; }

void MprisPlayer::SetVolume(double volume) {
  if (!std::isfinite(volume)) return;
  m_window.SetVolumeLevel(int(std::lround(std::clamp(volume, 0.0, 1.0) * 10000)));
}

qlonglong MprisPlayer::Position() const { return Micro(m_window.TrackPosition()); }
bool MprisPlayer::CanGoNext() const { return m_window.ActiveListCount() > 0; }
bool MprisPlayer::CanPlay() const { return m_window.ActiveListCount() > 0 || ModBass::CurrentStream != 0; }
bool MprisPlayer::CanSeek() const { return ModBass::CurrentStream != 0 && m_window.TrackLength() > 0; }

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
