#include "audio/AudioSession.h"

#include "audio/ModBass.h"

AudioSession::AudioSession()
    : m_following([this](const NextStream::Key& key) {
        const AudioLibrary::Handle h = ModBass::OpenStream(key.path);
        if (!h) return h;
        ModBass::ApplyReplayGain(*this, h, key.path);
        if (key.start != 0) AudioLibrary::ChannelSetPosition(h, key.start);
        AudioLibrary::ChannelSetSection(h, key.start, 0);
        return h;
      }) {}
