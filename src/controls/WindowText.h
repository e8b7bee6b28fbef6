#pragma once
// User text (song titles, tab and file names) shown by the toolkit exactly as it is written.

#include <QString>

namespace WindowText {

// A window title that the toolkit shows unchanged: "[*]" is its mark for unsaved changes and
// would be taken out of a song's title; each one is doubled, which the toolkit turns back into
// one literal "[*]".
QString LiteralTitle(const QString& title);

}  // namespace WindowText
