#pragma once
// Reading text files from outside (playlists, cue sheets, lyrics) whose encoding is decided by
// their first bytes.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/LegacyText.h"

namespace ModTextFile {

// The lines of a text file and how its bytes were read (LegacyText::Decoded: the legacy encoding,
// empty for UTF-8, UTF-16 and ASCII, and the detector's confidence).
struct TextLines {
  QStringList lines;
  QString encoding;
  double confidence = 1.0;
};

// The file's bytes (the first `count`, or all of them when `count` is 0); empty when it cannot be
// opened, is not a regular file, is empty, or (read whole) is larger than RegularFile::kTextLimit.
QByteArray ReadFileBytes(const QString& path, qint64 count = 0);
// UTF-8; a leading byte-order mark is skipped (a file of the mark alone is empty text).
QString DecodeUtf8(const QByteArray& bytes);
// EF BB BF: UTF-8. FF FE: UTF-16 little-endian, FE FF: big-endian. Otherwise valid UTF-8, else
// the legacy encoding of the whole file (LegacyText, `choice` as there). Every form splits at
// CR LF when the text holds that pair anywhere, else at LF. Empty pieces are kept.
TextLines DecodeTextLines(const QByteArray& bytes, const QString& choice = QString());
QStringList SplitTextLines(const QByteArray& bytes);
TextLines ReadTextFile(const QString& path, const QString& choice = QString());
QStringList ReadTextLines(const QString& path);

}  // namespace ModTextFile
