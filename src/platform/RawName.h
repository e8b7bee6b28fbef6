#pragma once
// File names as the kernel holds them: bytes, most often UTF-8, but not always (Big5 names from
// old archives). Qt reads every name as UTF-8 and replaces what is not, after which the file can
// no longer be opened. In memory a name is a QString in which each byte that does not belong to
// valid UTF-8 stands as one character of U+EF80..U+EFFF (U+EF00 plus the byte); a valid UTF-8
// character that itself falls in that range is held byte by byte the same way, so every name
// comes back exactly. Those characters are valid UTF-16 and UTF-8 everywhere (the database, the
// settings, regular expressions, D-Bus, the single-instance socket), and only the calls here
// turn them back into bytes, at every place a path meets the file system.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QUrl>

namespace RawName {

// The first and last character that stands for a raw byte (0x80..0xFF).
constexpr char16_t kFirstByteChar = 0xEF80;
constexpr char16_t kLastByteChar = 0xEFFF;

// The name (or path) the bytes spell.
QString FromBytes(const char* bytes, qsizetype size);
QString FromBytes(const QByteArray& bytes);
QString FromBytes(const char* nulTerminated);
// The bytes to hand to the kernel; the inverse of FromBytes.
QByteArray ToBytes(const QString& path);
// True when `path` holds a byte that is not UTF-8.
bool HasRawBytes(const QString& path);
// The name as the user reads it: the bytes of each run of raw characters (with the valid bytes
// around them up to the separators) decoded by the legacy text rule.
QString Shown(const QString& path);

// A file: address for `path`, its bytes percent-encoded (what file managers and other players
// read back to the same bytes).
QString FileUrl(const QString& path);
// The local path of a file: address, its percent escapes taken as bytes; empty for an address
// that is not a local file.
QString FromFileUrl(const QUrl& url);
QString FromFileUrl(const QString& url);

}  // namespace RawName
