#include "playback/SeekBarText.h"

#include "audio/ModBass.h"

const QString& SeekBarText::Of(double seconds, double lengthSeconds) {
  const std::int64_t at = ModBass::ShownSeconds(seconds), length = ModBass::ShownSeconds(lengthSeconds);
  if (m_text.isNull() || at != m_at || length != m_length) {
    m_at = at;
    m_length = length;
    m_text = ModBass::FormatSeconds(at) + QStringLiteral(" / ") + ModBass::FormatSeconds(length);
  }
  return m_text;
}
