#pragma once
// One search text, ready to be tried on many records: the folded text is looked for in the
// folded File, Artist, Album and Title of a record, never across two of them; a text of ASCII
// letters is also looked for in the pinyin spellings of its tag fields.

#include <QByteArray>
#include <QString>

#include "model/clsItem.h"

class SearchQuery {
 public:
  explicit SearchQuery(const QString& search);
  bool Matches(const clsItem& item) const;

 private:
  QString m_folded;
  QByteArray m_needle;
  QByteArray m_letters;     // empty unless the text may be pinyin
  bool m_perField = false;  // the text holds a NUL, which the key's separators would match
};
