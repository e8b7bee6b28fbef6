#pragma once
// The audio library with no output device and the plug-ins beside the executable, as the player
// loads them; freed, with the stream it opened, when the command ends.

#include <QString>

#include "audio/AudioLibrary.h"
#include "audio/AudioSession.h"

class CliAudioSession {
 public:
  CliAudioSession();
  ~CliAudioSession();
  CliAudioSession(const CliAudioSession&) = delete;
  CliAudioSession& operator=(const CliAudioSession&) = delete;

  // Opens `path` as the session's one stream (freeing the one before); 0 when it does not decode.
  AudioLibrary::Handle Open(const QString& path);
  AudioSession& Audio() { return m_audio; }
  AudioLibrary::Library& Library() { return m_audio.Library(); }

 private:
  AudioSession m_audio;
  AudioLibrary::Handle m_stream = 0;
};
