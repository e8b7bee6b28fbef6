#pragma once
// What the player keeps of its audio from one song to the next: the audio library itself, the
// playing stream and its CUE track, the song opened ahead to follow it without a gap, and the
// ReplayGain choice every newly opened stream is scaled by. The player makes one at start and
// hands it to what plays songs; a test or a tool makes its own.

#include <QString>
#include <cstdint>

#include "audio/AudioLibrary.h"
#include "audio/NextStream.h"
#include "audio/PlayHooks.h"

class AudioSession {
  // First, so that it goes last: the stream that follows frees its own through it. Its destructor
  // closes the output device before it frees a stream.
  AudioLibrary::Library m_library;

 public:
  AudioSession();
  AudioSession(const AudioSession&) = delete;
  AudioSession& operator=(const AudioSession&) = delete;

  AudioLibrary::Library& Library() { return m_library; }
  const AudioLibrary::Library& Library() const { return m_library; }

  // The stream prepared to follow CurrentStream without a gap. ModBass::PlayFile adopts it when
  // it has already taken over, plays on in the same stream into the next track of the same CUE
  // image, and otherwise drops it.
  NextStream& Following() { return m_following; }

  // --- ModBass's state ---
  AudioLibrary::Handle CurrentStream = 0;
  std::uint64_t SegmentStart = 0;  // start byte of the playing CUE track, 0 for a whole file
  std::uint64_t SegmentEnd = 0;    // end byte of the playing CUE track, 0 when it ends with its file
  int VolumeMenuIndex = 0;         // 1..11; no tray entry is checked until a volume lands on one
  ModBass::PlayHooks Hooks;

  // The ReplayGain mode (ReplayGain::Off, Track, Album) and the pre-amp (dB) of songs without a
  // gain, as chosen in the settings.
  int GainMode = 0;
  double GainPreamp = 0.0;

 private:
  // Last: its worker may open a stream with the gain above until it stops.
  NextStream m_following;
};
