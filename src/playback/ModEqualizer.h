#pragma once
// The ten-band equaliser: eleven fixed presets and an "off" entry, realised as ten peaking
// filters on the current stream. The chosen entry (IndexEQ) follows from song to song.

#include <QString>
#include <array>
#include <functional>

#include "audio/AudioLibrary.h"

class AudioSession;

// One per player, beside its audio session: the effects it last put on and the entry that follows
// from song to song. IndexEQ is the live choice; the settings' IndexEQ is its record, loaded into
// it at start and written back by the store hook on every ApplyEqualizer.
class ModEqualizer {
 public:
  static constexpr int BandCount = 10;
  static constexpr int EntryCount = 12;
  static constexpr int OffEntry = 1;
  static constexpr float Bandwidth = 20.0f;  // semitones, every band
  static constexpr std::array<float, BandCount> BandCenters = {31,   62,   125,  250,  500,
                                                               1000, 2000, 4000, 8000, 16000};

  // One entry of the equaliser menu: its identifier (1..12), text and gains ("" for the off entry).
  struct Preset {
    int entry;
    QString text;
    QString gains;
  };
  // The menu's entries in menu order; the window builds the pop-up from this and marks the
  // entry IndexEQ (none when it is 0).
  static const std::array<Preset, EntryCount>& Presets();

  explicit ModEqualizer(AudioSession& audio);
  ModEqualizer(const ModEqualizer&) = delete;
  ModEqualizer& operator=(const ModEqualizer&) = delete;

  // The effect handles last put on a stream, one per band; 0 before the first.
  std::array<AudioLibrary::Handle, BandCount> EqEffects = {};

  // The entry applied to every stream the player opens (Setting.ini's IndexEQ).
  int IndexEQ = 0;

  // Applies `Entry` to the session's CurrentStream, keeps it in IndexEQ and hands it to the store
  // hook.
  void ApplyEqualizer(int Entry);
  // Puts the ten band effects on the session's CurrentStream with the given comma-separated gains.
  void SetEqualizerGains(const QString& Gains);

  // The same on a given stream, without touching the stored setting (for rendering tools).
  void ApplyEqualizerTo(AudioLibrary::Handle stream, int Entry);

  // Where ApplyEqualizer stores each entry it applies; empty: nowhere.
  void SetStoreHook(std::function<void(int)> store);

  // Makes ModBass::PlayFile apply IndexEQ to every newly opened stream of the session.
  void Install();

 private:
  void RemoveEffects(AudioLibrary::Handle stream);
  void SetGains(AudioLibrary::Handle stream, const QString& gains);

  AudioSession& m_audio;
  std::function<void(int)> m_store;  // Setting.ini's IndexEQ, kept by the application's settings
};
