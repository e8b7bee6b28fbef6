#pragma once
// What ModBass::PlayFile must tell the rest of the player (equaliser, lyrics, seek bar): the audio
// engine knows nothing of the windows, so the upper layers install these in the audio session.

#include <QString>
#include <functional>

#include "audio/AudioLibrary.h"
#include "audio/ReplayGain.h"

namespace ModBass {

struct PlayHooks {
  std::function<void(AudioLibrary::Handle)> applyEqualizer;                         // step 3 of PlayFile
  std::function<void(const QString& lrcPath, const QString& songFile)> loadLyrics;  // step 4
  std::function<void(double seconds)> setSeekMax;                                   // step 5
  // The gains the player measured itself, for what the song's tags lack.
  std::function<void(const QString& path, ReplayGain::Values& values)> measuredGains;
};

}  // namespace ModBass
