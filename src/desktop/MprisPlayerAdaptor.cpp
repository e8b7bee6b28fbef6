#include "desktop/MprisPlayerAdaptor.h"

#include "desktop/MprisPlayer.h"

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisPlayer* player)
    : QDBusAbstractAdaptor(player), m_player(player) {}

QString MprisPlayerAdaptor::PlaybackStatus() const { return m_player->PlaybackStatus(); }
QString MprisPlayerAdaptor::LoopStatus() const { return m_player->LoopStatus(); }
void MprisPlayerAdaptor::SetLoopStatus(const QString& status) { m_player->SetLoopStatus(status); }
void MprisPlayerAdaptor::SetRate(double rate) { m_player->SetRate(rate); }
bool MprisPlayerAdaptor::Shuffle() const { return m_player->Shuffle(); }
void MprisPlayerAdaptor::SetShuffle(bool on) { m_player->SetShuffle(on); }
QVariantMap MprisPlayerAdaptor::Metadata() const { return m_player->Metadata(); }
double MprisPlayerAdaptor::Volume() const { return m_player->Volume(); }
void MprisPlayerAdaptor::SetVolume(double volume) { m_player->SetVolume(volume); }
qlonglong MprisPlayerAdaptor::Position() const { return m_player->Position(); }
bool MprisPlayerAdaptor::CanGoNext() const { return m_player->CanGoNext(); }
bool MprisPlayerAdaptor::CanGoPrevious() const { return m_player->CanGoNext(); }
bool MprisPlayerAdaptor::CanPlay() const { return m_player->CanPlay(); }
bool MprisPlayerAdaptor::CanPause() const { return m_player->CanPlay(); }
bool MprisPlayerAdaptor::CanSeek() const { return m_player->CanSeek(); }

void MprisPlayerAdaptor::Next() { m_player->Transport(MprisPlayer::Command::Next); }
void MprisPlayerAdaptor::Previous() { m_player->Transport(MprisPlayer::Command::Previous); }
void MprisPlayerAdaptor::Pause() { m_player->Transport(MprisPlayer::Command::Pause); }
void MprisPlayerAdaptor::PlayPause() { m_player->Transport(MprisPlayer::Command::PlayPause); }
void MprisPlayerAdaptor::Stop() { m_player->Transport(MprisPlayer::Command::Stop); }
void MprisPlayerAdaptor::Play() { m_player->Transport(MprisPlayer::Command::Play); }
void MprisPlayerAdaptor::Seek(qlonglong Offset) { m_player->Seek(Offset); }
void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
  m_player->SetPosition(TrackId.path(), Position);
}
void MprisPlayerAdaptor::OpenUri(const QString& Uri) { m_player->OpenUri(Uri); }
