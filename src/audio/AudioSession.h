#pragma once
// What the player keeps of its audio from one song to the next: the song opened ahead to follow
// the playing one without a gap, and the ReplayGain choice every newly opened stream is scaled
// by. The player makes one at start and hands it to what plays songs; a test or a tool makes its
// own.

#include "audio/NextStream.h"

class AudioSession {
 public:
  AudioSession();
  AudioSession(const AudioSession&) = delete;
  AudioSession& operator=(const AudioSession&) = delete;

  // The stream prepared to follow ModBass::CurrentStream without a gap. ModBass::PlayFile adopts
  // it when it has already taken over, plays on in the same stream into the next track of the
  // same CUE image, and otherwise drops it.
  NextStream& Following() { return m_following; }

  // The ReplayGain mode (ReplayGain::Off, Track, Album) and the pre-amp (dB) of songs without a
  // gain, as chosen in the settings.
  int GainMode = 0;
  double GainPreamp = 0.0;

 private:
  NextStream m_following;  // last: its worker may open a stream with the gain above until it stops
};
