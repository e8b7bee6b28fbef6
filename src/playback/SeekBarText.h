#pragma once
// The seek bar's time text, "m:ss / m:ss": asked for on every tick of the song timer and by every
// spectrum step that draws over it, it is made anew only when one of its shown seconds changes.

#include <QString>
#include <cstdint>

class SeekBarText {
 public:
  const QString& Of(double seconds, double lengthSeconds);

 private:
  std::int64_t m_at = 0, m_length = 0;  // the shown seconds of m_text
  QString m_text;
};
