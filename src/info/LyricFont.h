#pragma once

#include <QFont>

namespace modLrc {

// The font the lyric rows and the highlight are drawn in. Kept apart from the lyrics reader so
// that a program that only reads lyrics does not load the graphics libraries.
QFont LyricFont();
// The translations beneath a line: smaller and regular, fitting a translation row.
QFont TranslationFont();

}  // namespace modLrc
