#pragma once
// The bytes a record is searched in: the folded File, Artist, Album and Title as UTF-8 (half the
// size of UTF-16 for the usual texts, and a byte search on UTF-8 finds whole characters only),
// NUL between them; then, after one more NUL, the pinyin spellings (PinyinSpelling) of the tag
// fields that hold Han characters. The path is not spelt: its folders repeat the tags in a usual
// collection, and the Title stands for the file's name when the file has no tags.

#include <QByteArray>
#include <QString>

namespace SearchKey {

struct Key {
  QByteArray bytes;
  qsizetype textSize = 0;  // the folded texts; the spellings start one byte later
};

Key Build(const QString& file, const QString& artist, const QString& album, const QString& title);

}  // namespace SearchKey
