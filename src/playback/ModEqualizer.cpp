#include "playback/ModEqualizer.h"

#include <QCoreApplication>
#include <QStringList>

#include "audio/AudioSession.h"
#include "platform/ModSetting.h"

ModEqualizer::ModEqualizer(AudioSession& audio) : m_audio(audio) {}

const std::array<ModEqualizer::Preset, ModEqualizer::EntryCount>& ModEqualizer::Presets() {
  static const std::array<Preset, EntryCount> presets = {{
      {1, QStringLiteral(QT_TRANSLATE_NOOP("ModEqualizer", "關閉等化器")), QString()},
      {2, QStringLiteral(QT_TRANSLATE_NOOP("ModEqualizer", "流行音樂")),
       QStringLiteral("3,1,0,-2,-4,-4,-2,0,1,2")},
      {3, QStringLiteral(QT_TRANSLATE_NOOP("ModEqualizer", "搖滾")),
       QStringLiteral("-2,0,2,4,-2,-2,0,0,4,4")},
      {4, QStringLiteral(QT_TRANSLATE_NOOP("ModEqualizer", "金屬")), QStringLiteral("-6,0,0,0,0,0,4,0,4,0")},
      {5, QStringLiteral(QT_TRANSLATE_NOOP("ModEqualizer", "舞曲")),
       QStringLiteral("-2,3,4,1,-2,-2,0,0,4,4")},
      {6, QStringLiteral(QT_TRANSLATE_NOOP("ModEqualizer", "電子樂")),
       QStringLiteral("-6,1,4,-2,-2,-4,0,0,6,6")},
      {7, QStringLiteral(QT_TRANSLATE_NOOP("ModEqualizer", "鄉村音樂")),
       QStringLiteral("-2,0,0,2,2,0,0,0,4,4")},
      {8, QStringLiteral(QT_TRANSLATE_NOOP("ModEqualizer", "爵士樂")), QStringLiteral("0,0,0,4,4,4,0,2,3,4")},
      {9, QStringLiteral(QT_TRANSLATE_NOOP("ModEqualizer", "古典樂")), QStringLiteral("0,0,6,6,4,0,0,0,2,2")},
      {10, QStringLiteral(QT_TRANSLATE_NOOP("ModEqualizer", "布魯斯")),
       QStringLiteral("-2,0,2,1,0,0,0,0,-2,-4")},
      {11, QStringLiteral(QT_TRANSLATE_NOOP("ModEqualizer", "懷舊音樂")),
       QStringLiteral("-4,0,2,1,0,0,0,0,-4,-6")},
      {12, QStringLiteral(QT_TRANSLATE_NOOP("ModEqualizer", "歌劇")), QStringLiteral("0,0,0,4,5,3,6,3,0,0")},
  }};
  return presets;
}

void ModEqualizer::RemoveEffects(AudioLibrary::Handle stream) {
  // Handles left from a stream that was freed since are ignored by the library.
  for (AudioLibrary::Handle& fx : EqEffects) m_audio.Library().ChannelRemoveFX(stream, fx);
}

void ModEqualizer::SetGains(AudioLibrary::Handle stream, const QString& gains) {
  RemoveEffects(stream);
  for (int i = 0; i < BandCount; ++i) {
    EqEffects[size_t(i)] = m_audio.Library().ChannelSetFX(stream);
    AudioLibrary::ParamEq p;
    p.center = BandCenters[size_t(i)];
    p.bandwidth = Bandwidth;
    p.gain = 0.0f;
    m_audio.Library().FXSetParameters(EqEffects[size_t(i)], p);
  }
  const QStringList values = gains.split(QLatin1Char(','));
  for (int i = 0; i < BandCount; ++i) {
    AudioLibrary::ParamEq p;
    if (!m_audio.Library().FXGetParameters(EqEffects[size_t(i)], p)) continue;
    // A missing value reads as 0 dB, as the leading-number parse of an empty text does.
    p.gain = i < values.size() ? float(ModSetting::LeadingNumber(values[i])) : 0.0f;
    m_audio.Library().FXSetParameters(EqEffects[size_t(i)], p);
  }
}

void ModEqualizer::ApplyEqualizerTo(AudioLibrary::Handle stream, int Entry) {
  if (Entry == OffEntry) {
    RemoveEffects(stream);
  } else if (Entry >= 2 && Entry <= EntryCount) {
    SetGains(stream, Presets()[size_t(Entry - 1)].gains);
  }
}

void ModEqualizer::ApplyEqualizer(int Entry) {
  ApplyEqualizerTo(m_audio.CurrentStream, Entry);
  IndexEQ = Entry;
  if (m_store) m_store(Entry);
}

void ModEqualizer::SetEqualizerGains(const QString& Gains) { SetGains(m_audio.CurrentStream, Gains); }

void ModEqualizer::SetStoreHook(std::function<void(int)> store) { m_store = std::move(store); }

void ModEqualizer::Install() {
  m_audio.Hooks.applyEqualizer = [this](AudioLibrary::Handle) { ApplyEqualizer(IndexEQ); };
}
