#pragma once
// Reading text files from outside (playlists, cue sheets, lyrics) whose encoding is decided by
// their first bytes.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ModTextFile {

// The file's bytes (the first `count`, or all of them when `count` is 0); empty when it cannot be
// opened, is not a regular file, is empty, or (read whole) is larger than RegularFile::kTextLimit.
QByteArray ReadFileBytes(const QString& path, qint64 count = 0);
// UTF-8; a leading byte-order mark is skipped (a file of the mark alone is empty text).
QString DecodeUtf8(const QByteArray& bytes);
// EF BB BF: UTF-8. FF FE: UTF-16 little-endian, FE FF: big-endian, both split at CR LF only.
// Otherwise valid UTF-8, else the legacy code page. The byte-oriented forms split at CR LF when
// the bytes hold that pair anywhere, else at LF. Empty pieces are kept.
QStringList SplitTextLines(const QByteArray& bytes);
QStringList ReadTextLines(const QString& path);

}  // namespace ModTextFile
