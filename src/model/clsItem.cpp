#include "model/clsItem.h"

#include <cmath>
#include <cstring>
#include <new>

#include "model/SearchKey.h"

void clsItem::SongInfo(const clsItem& nItem) {
  Title = nItem.Title;
  Album = nItem.Album;
  Artist = nItem.Artist;
  Track = nItem.Track;
  Year = nItem.Year;
  Time = nItem.Time;
  Samples = nItem.Samples;
  BitRate = nItem.BitRate;
  Channel = nItem.Channel;
  FileSize = nItem.FileSize;
  FileType = nItem.FileType;
  Tinte1 = nItem.Tinte1;
  Tinte2 = nItem.Tinte2;
  Tinte3 = nItem.Tinte3;
  Tinte4 = nItem.Tinte4;
  Tinte5 = nItem.Tinte5;
  FullTitle = nItem.FullTitle;
  Genre = nItem.Genre;
  Test3 = nItem.Test3;
  Test4 = nItem.Test4;
  Test5 = nItem.Test5;
  Tlong1 = nItem.Tlong1;
  Tlong2 = nItem.Tlong2;
  Tlong3 = nItem.Tlong3;
  Tlong4 = nItem.Tlong4;
  Tlong5 = nItem.Tlong5;
}

namespace {

bool SameText(const QString& kept, const QString& field) {
  return kept.constData() == field.constData() && kept.size() == field.size();
}

}  // namespace

void clsItem::FoldedKey::Free::operator()(Block* b) const {
  b->~Block();
  ::operator delete(static_cast<void*>(b));
}

const clsItem::FoldedKey::Block& clsItem::FoldedKey::Get(const clsItem& item) const {
  Block* b = m_block.get();
  if (b && SameText(b->file, item.File) && SameText(b->artist, item.Artist) &&
      SameText(b->album, item.Album) && SameText(b->title, item.Title))
    return *b;
  const SearchKey::Key key = SearchKey::Build(item.File, item.Artist, item.Album, item.Title);
  m_block.reset();  // the old texts go before the new block is made
  void* memory = ::operator new(sizeof(Block) + size_t(key.bytes.size()) + 1);
  b = new (memory) Block{item.File,
                         item.Artist,
                         item.Album,
                         item.Title,
                         std::int32_t(key.bytes.size()),
                         std::int32_t(key.textSize)};
  std::memcpy(const_cast<char*>(b->Bytes()), key.bytes.constData(), size_t(key.bytes.size()) + 1);
  m_block.reset(b);
  return *b;
}

QByteArrayView clsItem::SearchKeyView() const {
  const FoldedKey::Block& b = m_oKey.Get(*this);
  return QByteArrayView(b.Bytes(), b.textSize);
}

QByteArrayView clsItem::SearchPinyinView() const {
  const FoldedKey::Block& b = m_oKey.Get(*this);
  return QByteArrayView(b.Bytes() + b.textSize + 1, b.size - b.textSize - 1);
}

QString clsItem::NormaliseTrack(const QString& track, const QString& pattern) {
  QString kept = track;
  qsizetype sep = track.indexOf(u'/');
  if (sep < 0) sep = track.indexOf(u'\\');
  if (sep >= 1) kept = track.left(sep);
  if (kept.isEmpty()) return kept;

  bool ok = false;
  double value = kept.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value) || std::fabs(value) > 1e15) return kept;
  // Rounded half away from zero, as the digit pattern formats it.
  qint64 whole = qint64(std::round(value));
  QString digits = QString::number(whole < 0 ? -whole : whole);
  if (digits.size() < pattern.size()) digits = QString(pattern.size() - digits.size(), u'0') + digits;
  return whole < 0 ? u'-' + digits : digits;
}

QString clsItem::MakeFullTitle(const QString& artist, const QString& album, const QString& year,
                               const QString& track, const QString& title) {
  // Each separator stands between two parts that are both there, so a song with few tags reads
  // "07" or "A - T" and not "- 07" or "A - - T".
  auto join = [](const QString& left, QLatin1String sep, const QString& right) -> QString {
    if (left.isEmpty()) return right;
    if (right.isEmpty()) return left;
    return left + sep + right;
  };
  const QString yearText = year.isEmpty() ? QString() : u'(' + year + u')';
  const QString head = join(artist, QLatin1String(" - "), join(album, QLatin1String(" "), yearText));
  const QString titlePart = join(track, QLatin1String("."), title);
  // After a year a space is enough; without one the dash keeps the album apart from the title.
  QString full = join(head, QLatin1String(year.isEmpty() ? " - " : " "), titlePart);
  full.squeeze();  // built by appends: without this a record keeps about as much again unused
  return full;
}
