#include "model/SearchQuery.h"

#include "platform/ByteSearch.h"
#include "platform/PinyinSpelling.h"
#include "platform/TextFold.h"

SearchQuery::SearchQuery(const QString& search)
    : m_folded(TextFold::Fold(search)),
      m_needle(m_folded.toUtf8()),
      m_letters(PinyinSpelling::QueryLetters(m_folded)),
      m_perField(m_folded.contains(QChar(0))) {}

bool SearchQuery::Matches(const clsItem& item) const {
  if (m_perField)
    return TextFold::Fold(item.File).contains(m_folded) || TextFold::Fold(item.Artist).contains(m_folded) ||
           TextFold::Fold(item.Album).contains(m_folded) || TextFold::Fold(item.Title).contains(m_folded);
  const QByteArrayView key = item.SearchKeyView();
  if (ByteSearch::Contains(key.data(), size_t(key.size()), m_needle.constData(), size_t(m_needle.size())))
    return true;
  if (m_letters.isEmpty()) return false;
  const QByteArrayView pinyin = item.SearchPinyinView();
  return ByteSearch::Contains(pinyin.data(), size_t(pinyin.size()), m_letters.constData(),
                              size_t(m_letters.size()));
}
