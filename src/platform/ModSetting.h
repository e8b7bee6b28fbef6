#pragma once
// The number parse of the settings file's values, shared by every reader of profile text (the
// settings, the window placement, PLS playlists, equaliser presets).

#include <QString>

namespace ModSetting {

// The leading-number parse: blanks skipped, stops at the first character that cannot continue a
// number, 0 when there is none; rounded to the nearest integer, halves to even.
double LeadingNumber(const QString& text);
int LeadingInt(const QString& text);

}  // namespace ModSetting
