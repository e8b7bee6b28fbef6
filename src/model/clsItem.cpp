#include "model/clsItem.h"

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
  FullTitle = nItem.FullTitle;
  Genre = nItem.Genre;
  // Test3..Test5, Tlong1..Tlong5 and Tinte1..Tinte5; the positions stay.
  const ReservedFields* from = nItem.m_oSide.Reserved();
  if (!from && !m_oSide.Reserved()) return;
  ReservedFields& to = m_oSide.MakeReserved();
  const ReservedFields none;
  if (!from) from = &none;
  std::copy(std::begin(from->texts), std::end(from->texts), std::begin(to.texts));
  std::copy(std::begin(from->longs), std::end(from->longs), std::begin(to.longs));
  std::copy(std::begin(from->shorts), std::end(from->shorts), std::begin(to.shorts));
}

namespace {

bool SameText(const CompactText& kept, const CompactText& field) { return kept.SameHandle(field); }

}  // namespace

void clsItem::Side::FreeKey(KeyBlock* key) noexcept {
  if (!key) return;
  key->~KeyBlock();
  ::operator delete(static_cast<void*>(key));
}

void clsItem::Side::Clear(std::uintptr_t v) noexcept {
  if (v & 1) {
    Extra* e = reinterpret_cast<Extra*>(v & ~std::uintptr_t(1));
    FreeKey(e->key);
    delete e;
  } else {
    FreeKey(reinterpret_cast<KeyBlock*>(v));
  }
}

std::uintptr_t clsItem::Side::Copy(const Side& o) {
  const ReservedFields* r = o.Reserved();
  if (!r) return 0;
  auto* e = new Extra{*r, nullptr};
  return reinterpret_cast<std::uintptr_t>(e) | 1;
}

clsItem::Side& clsItem::Side::operator=(const Side& o) {
  if (this == &o) return *this;
  const std::uintptr_t v = Copy(o);
  Clear(Load());
  Store(v);
  return *this;
}

clsItem::Side& clsItem::Side::operator=(Side&& o) noexcept {
  if (this != &o) {
    Clear(Load());
    Store(o.Load());
    o.Store(0);
  }
  return *this;
}

ReservedFields& clsItem::Side::MakeReserved() {
  std::uintptr_t v = Load();
  if (!(v & 1)) {
    auto* e = new Extra{{}, reinterpret_cast<KeyBlock*>(v)};
    v = reinterpret_cast<std::uintptr_t>(e) | 1;
    Store(v);
  }
  return reinterpret_cast<Extra*>(v & ~std::uintptr_t(1))->fields;
}

void clsItem::Side::SetKey(KeyBlock* key) const noexcept {
  const std::uintptr_t v = Load();
  if (v & 1) {
    Extra* e = reinterpret_cast<Extra*>(v & ~std::uintptr_t(1));
    FreeKey(e->key);
    e->key = key;
  } else {
    FreeKey(reinterpret_cast<KeyBlock*>(v));
    Store(reinterpret_cast<std::uintptr_t>(key));
  }
}

const clsItem::KeyBlock& clsItem::Key() const {
  const KeyBlock* b = m_oSide.GetKey();
  if (b && SameText(b->file, File) && SameText(b->artist, Artist) && SameText(b->album, Album) &&
      SameText(b->title, Title))
    return *b;
  const SearchKey::Key key = SearchKey::Build(File, Artist, Album, Title);
  m_oSide.SetKey(nullptr);  // the old texts go before the new block is made
  void* memory = ::operator new(sizeof(KeyBlock) + size_t(key.bytes.size()) + 1);
  auto* made = new (memory)
      KeyBlock{File, Artist, Album, Title, std::int32_t(key.bytes.size()), std::int32_t(key.textSize)};
  std::memcpy(const_cast<char*>(made->Bytes()), key.bytes.constData(), size_t(key.bytes.size()) + 1);
  m_oSide.SetKey(made);
  return *made;
}

QByteArrayView clsItem::SearchKeyView() const {
  const KeyBlock& b = Key();
  return QByteArrayView(b.Bytes(), b.textSize);
}

QByteArrayView clsItem::SearchPinyinView() const {
  const KeyBlock& b = Key();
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

namespace {

// The pieces of MakeFullTitle, in its order: text(t) for each part that is there and
// sep(chars, size) for each separator, over the fields as held or the texts as read.
template <typename T, typename Text, typename Sep>
void ForTitlePieces(const T& Title, const T& Artist, const T& Album, const T& Track, const T& Year, Text text,
                    Sep sep) {
  const bool artist = !Artist.isEmpty(), album = !Album.isEmpty(), year = !Year.isEmpty();
  if (artist) text(Artist);
  if (artist && (album || year)) sep(" - ", 3);
  if (album) text(Album);
  if (album && year) sep(" ", 1);
  if (year) {
    sep("(", 1);
    text(Year);
    sep(")", 1);
  }
  const bool track = !Track.isEmpty(), title = !Title.isEmpty();
  if ((artist || album || year) && (track || title)) sep(year ? " " : " - ", year ? 1 : 3);
  if (track) text(Track);
  if (track && title) sep(".", 1);
  if (title) text(Title);
}

}  // namespace

int clsItem::MadeTitlePieces(TitlePiece (&out)[12]) const {
  int n = 0;
  auto text = [&](const CompactText& t) { out[n++].text = &t; };
  auto sep = [&](const char* s, qsizetype size) {
    out[n].text = nullptr;
    out[n].separator = s;
    out[n++].separatorSize = size;
  };
  ForTitlePieces<CompactText>(Title, Artist, Album, Track, Year, text, sep);
  return n;
}

void clsItem::SetFullTitleAsRead(QStringView full, const QStringView (&parts)[5]) {
  Q_ASSERT(Title == parts[0].toString() && Artist == parts[1].toString() && Album == parts[2].toString() &&
           Track == parts[3].toString() && Year == parts[4].toString());
  const char16_t* q = full.utf16();
  qsizetype at = 0;
  bool same = !full.isEmpty();
  auto text = [&](QStringView t) {
    if (!same) return;
    same = t.size() <= full.size() - at && std::memcmp(q + at, t.utf16(), size_t(t.size()) * 2) == 0;
    at += t.size();
  };
  auto sep = [&](const char* s, qsizetype size) {
    if (!same) return;
    same = size <= full.size() - at;
    for (qsizetype j = 0; same && j < size; ++j) same = q[at + j] == char16_t((unsigned char)(s[j]));
    at += size;
  };
  ForTitlePieces<QStringView>(parts[0], parts[1], parts[2], parts[3], parts[4], text, sep);
  if (same && at == full.size())
    FullTitle.SetMade(full.size());
  else
    FullTitle.m_text = CompactText(full);
}

void clsItem::WritePieces(const TitlePiece* pieces, int n, char* out, qsizetype units) {
  for (int i = 0; i < n && units > 0; ++i) {
    qsizetype k;
    if (pieces[i].text) {
      k = pieces[i].text->WriteUtf16Le(out, units);
    } else {
      k = std::min(units, pieces[i].separatorSize);
      for (qsizetype j = 0; j < k; ++j) {
        out[2 * j] = pieces[i].separator[j];
        out[2 * j + 1] = 0;
      }
    }
    out += 2 * k;
    units -= k;
  }
}

bool clsItem::IsMadeTitle(QStringView s) const {
  TitlePiece pieces[12];
  const int n = MadeTitlePieces(pieces);
  // Piece by piece against the code units as given: the made title is never built to be compared.
  const char16_t* q = s.utf16();
  qsizetype at = 0;
  for (int i = 0; i < n; ++i) {
    if (pieces[i].text) {
      const qsizetype k = pieces[i].text->MatchAt(s, at);
      if (k < 0) return false;
      at += k;
      continue;
    }
    const char* sep = pieces[i].separator;
    const qsizetype size = pieces[i].separatorSize;
    if (size > s.size() - at) return false;
    for (qsizetype j = 0; j < size; ++j)
      if (q[at + j] != char16_t((unsigned char)(sep[j]))) return false;
    at += size;
  }
  return at == s.size();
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
    SetMade(o.size());
  else
    m_text = CompactText(o.toString());
  return *this;
}

FullTitleText& FullTitleText::operator=(QStringView s) {
  if (!s.isEmpty() && Owner().IsMadeTitle(s))
    SetMade(s.size());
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
      full += QLatin1StringView(pieces[i].separator, pieces[i].separatorSize);
  }
  return full;
}

qsizetype FullTitleText::size() const {
  if (!IsMade()) return m_text.size();
  return qsizetype(m_text.m_v >> 8);
}

qsizetype FullTitleText::WriteUtf16Le(char* out, qsizetype units) const {
  if (!IsMade()) return m_text.WriteUtf16Le(out, units);
  clsItem::TitlePiece pieces[12];
  clsItem::WritePieces(pieces, Owner().MadeTitlePieces(pieces), out, units);
  return std::max<qsizetype>(0, std::min(units, size()));
}

void FullTitleText::Fix() { m_text = CompactText(toString()); }

// Every song of a collection pays this much: what most songs leave empty is held apart to keep it
// small.
static_assert(sizeof(void*) != 8 || sizeof(clsItem) <= 104, "a song record grew");
