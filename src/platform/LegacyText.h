#pragma once
// Text from outside (playlists, cue sheets, lyrics, tags) that carries no byte-order mark.

#include <QByteArray>
#include <QString>

namespace LegacyText {

// Valid UTF-8 is read as UTF-8; anything else in the legacy code page (CP950 unless SetCodePage
// named another).
QString Decode(const QByteArray& bytes);
// Always through the legacy code page (for texts known to be in it, such as ID3v1 fields).
QString DecodeLegacy(const QByteArray& bytes);
bool IsValidUtf8(const QByteArray& bytes);
// The code page of Setting.ini's CodePage, named once at start-up before any text is read.
void SetCodePage(const QString& codePage);
QString CodePage();

}  // namespace LegacyText
