#include "audio/AudioSession.h"

#include "audio/ModBass.h"

AudioSession::AudioSession()
    : m_following(m_library, [this](const NextStream::Key& key) {
        const AudioLibrary::Handle h = ModBass::OpenStream(m_library, key.path);
        if (!h) return h;
        ModBass::ApplyReplayGain(*this, h, key.path);
        if (key.start != 0) m_library.ChannelSetPosition(h, key.start);
        m_library.ChannelSetSection(h, key.start, 0);
        return h;
      }) {}
