#pragma once
// Text from outside (playlists, cue sheets, lyrics, tags) that carries no byte-order mark.

#include <QByteArray>
#include <QString>

namespace LegacyText {

// The code page that tells each text's legacy encoding from its own bytes (Setting.ini's
// CodePage default, also when the key is missing).
inline constexpr char kCodePageAuto[] = "auto";

// A text and how it was read: `encoding` names the legacy encoding its bytes were read in
// ("GB18030", see LegacyEncodings::Name), empty when they were valid UTF-8 (plain ASCII
// included); `confidence` is the detector's, 1 for an encoding that was given.
struct Decoded {
  QString text;
  QString encoding;
  double confidence = 1.0;
};

// Valid UTF-8 is read as UTF-8; anything else in the encoding `choice` names when it names one
// (a choice made for the text's file), else as the code page (SetCodePage) says: kCodePageAuto
// tells the encoding from the bytes themselves, a code page name forces that one.
Decoded DecodeDetailed(const QByteArray& bytes, const QString& choice = QString());
QString Decode(const QByteArray& bytes);
// The same without the UTF-8 reading (for texts known to be in a legacy encoding).
Decoded DecodeLegacyDetailed(const QByteArray& bytes, const QString& choice = QString());
QString DecodeLegacy(const QByteArray& bytes);
bool IsValidUtf8(const QByteArray& bytes);
// The code page of Setting.ini's CodePage (kCodePageAuto until one is named). It may be named
// again while readers on other threads decode: each text is read in the one in force when its
// reading starts.
void SetCodePage(const QString& codePage);
QString CodePage();

}  // namespace LegacyText
