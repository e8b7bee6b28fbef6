#include "desktop/MprisRootAdaptor.h"

#include "desktop/MprisPlayer.h"

MprisRootAdaptor::MprisRootAdaptor(MprisPlayer* player) : QDBusAbstractAdaptor(player), m_player(player) {}

QStringList MprisRootAdaptor::SupportedMimeTypes() const { return m_player->SupportedMimeTypes(); }
void MprisRootAdaptor::Raise() { m_player->Raise(); }
void MprisRootAdaptor::Quit() { m_player->Quit(); }
