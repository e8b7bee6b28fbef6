#include "playback/ModEqualizer.h"

#include <QStringList>

#include "audio/ModBass.h"
#include "platform/ModSetting.h"

namespace ModEqualizer {

const std::array<float, BandCount> BandCenters = {31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};

std::array<AudioLibrary::Handle, BandCount> EqEffects = {};
int IndexEQ = 0;

namespace {
// Where the entry chosen is stored (Setting.ini's IndexEQ, kept by the application's settings).
std::function<void(int)> g_store;
}  // namespace

const std::array<Preset, EntryCount>& Presets() {
  static const std::array<Preset, EntryCount> presets = {{
      {1, QStringLiteral("關閉等化器"), QString()},
      {2, QStringLiteral("流行音樂"), QStringLiteral("3,1,0,-2,-4,-4,-2,0,1,2")},
      {3, QStringLiteral("搖滾"), QStringLiteral("-2,0,2,4,-2,-2,0,0,4,4")},
      {4, QStringLiteral("金屬"), QStringLiteral("-6,0,0,0,0,0,4,0,4,0")},
      {5, QStringLiteral("舞曲"), QStringLiteral("-2,3,4,1,-2,-2,0,0,4,4")},
      {6, QStringLiteral("電子樂"), QStringLiteral("-6,1,4,-2,-2,-4,0,0,6,6")},
      {7, QStringLiteral("鄉村音樂"), QStringLiteral("-2,0,0,2,2,0,0,0,4,4")},
      {8, QStringLiteral("爵士樂"), QStringLiteral("0,0,0,4,4,4,0,2,3,4")},
      {9, QStringLiteral("古典樂"), QStringLiteral("0,0,6,6,4,0,0,0,2,2")},
      {10, QStringLiteral("布魯斯"), QStringLiteral("-2,0,2,1,0,0,0,0,-2,-4")},
      {11, QStringLiteral("懷舊音樂"), QStringLiteral("-4,0,2,1,0,0,0,0,-4,-6")},
      {12, QStringLiteral("歌劇"), QStringLiteral("0,0,0,4,5,3,6,3,0,0")},
  }};
  return presets;
}

namespace {

void RemoveEffects(AudioLibrary::Handle stream) {
  // Handles left from a stream that was freed since are ignored by the library.
  for (AudioLibrary::Handle& fx : EqEffects) AudioLibrary::ChannelRemoveFX(stream, fx);
}

void SetGains(AudioLibrary::Handle stream, const QString& gains) {
  RemoveEffects(stream);
  for (int i = 0; i < BandCount; ++i) {
    EqEffects[size_t(i)] = AudioLibrary::ChannelSetFX(stream);
    AudioLibrary::ParamEq p;
    p.center = BandCenters[size_t(i)];
    p.bandwidth = Bandwidth;
    p.gain = 0.0f;
    AudioLibrary::FXSetParameters(EqEffects[size_t(i)], p);
  }
  const QStringList values = gains.split(QLatin1Char(','));
  for (int i = 0; i < BandCount; ++i) {
    AudioLibrary::ParamEq p;
    if (!AudioLibrary::FXGetParameters(EqEffects[size_t(i)], p)) continue;
    // A missing value reads as 0 dB, as the leading-number parse of an empty text does.
    p.gain = i < values.size() ? float(ModSetting::LeadingNumber(values[i])) : 0.0f;
    AudioLibrary::FXSetParameters(EqEffects[size_t(i)], p);
  }
}

}  // namespace

void ApplyEqualizerTo(AudioLibrary::Handle stream, int Entry) {
  if (Entry == OffEntry) {
    RemoveEffects(stream);
  } else if (Entry >= 2 && Entry <= EntryCount) {
    SetGains(stream, Presets()[size_t(Entry - 1)].gains);
  }
}

void ApplyEqualizer(int Entry) {
  ApplyEqualizerTo(ModBass::CurrentStream, Entry);
  IndexEQ = Entry;
  if (g_store) g_store(Entry);
}

void SetEqualizerGains(const QString& Gains) { SetGains(ModBass::CurrentStream, Gains); }

void SetStoreHook(std::function<void(int)> store) { g_store = std::move(store); }

void Install() {
  ModBass::Hooks().applyEqualizer = [](AudioLibrary::Handle) { ApplyEqualizer(IndexEQ); };
}

}  // namespace ModEqualizer
