#include "model/SearchKey.h"

#include "platform/PinyinSpelling.h"
#include "platform/TextFold.h"

namespace SearchKey {

Key Build(const QString& file, const QString& artist, const QString& album, const QString& title) {
  const QString tags[] = {TextFold::Fold(artist), TextFold::Fold(album), TextFold::Fold(title)};
  Key key;
  key.bytes = (TextFold::Fold(file) + QChar(0) + tags[0] + QChar(0) + tags[1] + QChar(0) + tags[2]).toUtf8();
  key.textSize = key.bytes.size();
  key.bytes += '\0';
  for (const QString& t : tags) PinyinSpelling::AppendField(t, key.bytes);
  return key;
}

}  // namespace SearchKey
