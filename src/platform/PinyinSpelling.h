#pragma once
// The pinyin side of the search. A field holding Han characters is spelt twice, each Han
// character by its most common toneless reading, once in full syllables ("zhoujielun") and once
// in initials ("zjl"), every other character kept as it is and blanks left out; a query of ASCII
// letters (blanks between syllables allowed) finds the field when it occurs in either spelling.

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace PinyinSpelling {

// The letters of a folded query (TextFold::Fold) without its blanks, as UTF-8; empty unless the
// query holds ASCII letters and blanks only.
QByteArray QueryLetters(const QString& folded);

// Appends the spellings of one folded field to `out`: full syllables, NUL, initials, NUL. A field
// without a Han character that has a reading appends nothing (the plain search covers it);
// returns whether anything was appended.
bool AppendField(QStringView folded, QByteArray& out);

}  // namespace PinyinSpelling
