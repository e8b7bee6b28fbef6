#include "model/clsItem.h"

#include <QSysInfo>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "model/SearchKey.h"

void clsItem::SongInfo(const clsItem& nItem) {
  FullTitle.m_text = CompactText();  // replaced below: not worth fixing before the parts change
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

bool SameText(const CompactText& kept, const CompactText& field) { return kept.SameHandle(field); }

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

int clsItem::MadeTitlePieces(TitlePiece (&out)[12]) const {
  // The pieces of MakeFullTitle, in its order.
  int n = 0;
  auto text = [&](const CompactText& t) { out[n++].text = &t; };
  auto sep = [&](const char* s) { out[n++].separator = QLatin1StringView(s); };
  const bool artist = !Artist.isEmpty(), album = !Album.isEmpty(), year = !Year.isEmpty();
  if (artist) text(Artist);
  if (artist && (album || year)) sep(" - ");
  if (album) text(Album);
  if (album && year) sep(" ");
  if (year) {
    sep("(");
    text(Year);
    sep(")");
  }
  const bool track = !Track.isEmpty(), title = !Title.isEmpty();
  if ((artist || album || year) && (track || title)) sep(year ? " " : " - ");
  if (track) text(Track);
  if (track && title) sep(".");
  if (title) text(Title);
  return n;
}

void clsItem::WritePieces(const TitlePiece* pieces, int n, char* out, qsizetype units) {
  for (int i = 0; i < n && units > 0; ++i) {
    const qsizetype k =
        std::min(units, pieces[i].text ? pieces[i].text->size() : qsizetype(pieces[i].separator.size()));
    if (pieces[i].text) {
      pieces[i].text->WriteUtf16Le(out, k);
    } else {
      for (qsizetype j = 0; j < k; ++j) {
        out[2 * j] = pieces[i].separator.data()[j];
        out[2 * j + 1] = 0;
      }
    }
    out += 2 * k;
    units -= k;
  }
}

qsizetype clsItem::PiecesSize(const TitlePiece* pieces, int n) {
  qsizetype units = 0;
  for (int i = 0; i < n; ++i) units += pieces[i].text ? pieces[i].text->size() : pieces[i].separator.size();
  return units;
}

bool clsItem::IsMadeTitle(QStringView s) const {
  TitlePiece pieces[12];
  const int n = MadeTitlePieces(pieces);
  // Most texts that differ differ in length; the rest are made once and compared whole.
  if (PiecesSize(pieces, n) != s.size()) return false;
  QVarLengthArray<char16_t, 256> made(s.size());
  WritePieces(pieces, n, reinterpret_cast<char*>(made.data()), s.size());
  if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian)
    return std::memcmp(made.constData(), s.utf16(), size_t(s.size()) * 2) == 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(made.constData());
  for (qsizetype i = 0; i < s.size(); ++i)
    if (char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)) != s[i].unicode()) return false;
  return true;
}

FullTitleText& FullTitleText::operator=(const FullTitleText& o) {
  if (this == &o) return *this;
  if (!o.IsMade()) {
    m_text = o.m_text;
    return *this;
  }
  const clsItem &mine = Owner(), &theirs = o.Owner();
  if (mine.Title == theirs.Title && mine.Artist == theirs.Artist && mine.Album == theirs.Album &&
      mine.Track == theirs.Track && mine.Year == theirs.Year)
    SetMade();
  else
    m_text = CompactText(o.toString());
  return *this;
}

FullTitleText& FullTitleText::operator=(QStringView s) {
  if (!s.isEmpty() && Owner().IsMadeTitle(s))
    SetMade();
  else
    m_text = CompactText(s);
  return *this;
}

QString FullTitleText::toString() const {
  if (!IsMade()) return m_text.toString();
  // Made from the same pieces that IsMadeTitle matched, so it reads exactly as it was given.
  clsItem::TitlePiece pieces[12];
  const int n = Owner().MadeTitlePieces(pieces);
  QString full;
  full.reserve(size());
  for (int i = 0; i < n; ++i) {
    if (pieces[i].text)
      full += pieces[i].text->toString();
    else
      full += pieces[i].separator;
  }
  return full;
}

qsizetype FullTitleText::size() const {
  if (!IsMade()) return m_text.size();
  clsItem::TitlePiece pieces[12];
  return clsItem::PiecesSize(pieces, Owner().MadeTitlePieces(pieces));
}

void FullTitleText::WriteUtf16Le(char* out, qsizetype units) const {
  if (!IsMade()) return m_text.WriteUtf16Le(out, units);
  clsItem::TitlePiece pieces[12];
  clsItem::WritePieces(pieces, Owner().MadeTitlePieces(pieces), out, units);
}

void FullTitleText::Fix() { m_text = CompactText(toString()); }
