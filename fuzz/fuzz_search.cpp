// The search on raw bytes: the text up to the first NUL is the query, the rest gives a record's
// File, Artist, Album and Title (NUL between them); the filter runs over that record and over the
// query itself as a record, so that folding, the keys and the pinyin spelling meet any text.
#include <QByteArrayList>
#include <cstddef>
#include <cstdint>

#include "model/clsListView.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QList<QByteArray> parts = bytes.split('\0');
  const QString query = QString::fromUtf8(parts.value(0));
  clsListView list;
  auto record = std::make_shared<clsItem>();
  record->File = QString::fromUtf8(parts.value(1));
  record->Artist = QString::fromUtf8(parts.value(2));
  record->Album = QString::fromUtf8(parts.value(3));
  record->Title = QString::fromUtf8(parts.value(4));
  list.ArrAdd(record);
  auto self = std::make_shared<clsItem>();
  self->Title = query;
  list.ArrAdd(self);
  list.P_Filter(query);
  // A text always finds itself, whatever its script.
  if (!query.isEmpty() && list.indexByKey(1) < 0) __builtin_trap();
  list.P_Filter(QString());
  return 0;
}
