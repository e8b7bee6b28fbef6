#pragma once
// The ten-band equaliser: eleven fixed presets and an "off" entry, realised as ten peaking
// filters on the current stream. The chosen entry (IndexEQ) follows from song to song.

#include <QString>
#include <array>
#include <functional>

#include "audio/AudioLibrary.h"

namespace ModEqualizer {

constexpr int BandCount = 10;
constexpr int EntryCount = 12;
constexpr int OffEntry = 1;
constexpr float Bandwidth = 20.0f;  // semitones, every band
extern const std::array<float, BandCount> BandCenters;

// One entry of the equaliser menu: its identifier (1..12), text and gains ("" for the off entry).
struct Preset {
  int entry;
  QString text;
  QString gains;
};
// The menu's entries in menu order; the window builds the pop-up from this and marks the
// entry IndexEQ (none when it is 0).
const std::array<Preset, EntryCount>& Presets();

// The effect handles last put on a stream, one per band; 0 before the first.
extern std::array<AudioLibrary::Handle, BandCount> EqEffects;

// The entry applied to every stream the player opens (Setting.ini's IndexEQ).
extern int IndexEQ;

// Applies `Entry` to ModBass::CurrentStream, keeps it in IndexEQ and hands it to the store hook.
void ApplyEqualizer(int Entry);
// Puts the ten band effects on ModBass::CurrentStream with the given comma-separated gains.
void SetEqualizerGains(const QString& Gains);

// The same on a given stream, without touching the stored setting (for rendering tools).
void ApplyEqualizerTo(AudioLibrary::Handle stream, int Entry);

// Where ApplyEqualizer stores each entry it applies; empty: nowhere.
void SetStoreHook(std::function<void(int)> store);

// Makes ModBass::PlayFile apply IndexEQ to every newly opened stream.
void Install();

}  // namespace ModEqualizer
