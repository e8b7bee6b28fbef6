#pragma once
// One playlist entry: an audio file, or one track of a CUE sheet inside an audio file.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "model/CompactText.h"

class clsItem;

// Title, Artist, Album, Track and Year: the texts a full title is made from. Before one of them
// changes, a full title that is still made from them is fixed as text, so FullTitle always reads
// what it was given. Lives only inside a record.
template <int Which>
class TitlePartText : public CompactText {
 public:
  TitlePartText& operator=(const TitlePartText& s) { return Set(s); }
  TitlePartText& operator=(const CompactText& s) { return Set(s); }
  TitlePartText& operator=(const QString& s) { return Set(CompactText(s)); }
  TitlePartText& operator=(const char* s) { return Set(CompactText(s)); }
  TitlePartText& append(const QString& s) { return Set(CompactText(toString() + s)); }
  TitlePartText& append(QChar c) { return Set(CompactText(toString() + c)); }

 private:
  friend class clsItem;
  TitlePartText() = default;
  TitlePartText(const TitlePartText&) = default;
  TitlePartText& Set(const CompactText& s);
};

// The one-line description. A text equal to the one the record's fields make is not stored but
// made again when read (see TitlePartText for what keeps that exact). Lives only inside a record.
class FullTitleText {
 public:
  FullTitleText& operator=(const FullTitleText& o);
  FullTitleText& operator=(QStringView s);
  FullTitleText& operator=(const QString& s) { return *this = QStringView(s); }
  FullTitleText& operator=(const char* s) { return *this = QString::fromUtf8(s); }

  operator QString() const { return toString(); }  // NOLINT: read like the QString field
  QString toString() const;
  QByteArray toUtf8() const { return toString().toUtf8(); }
  std::string toStdString() const { return toString().toStdString(); }
  bool isEmpty() const noexcept { return m_text.isEmpty(); }
  qsizetype size() const;
  qsizetype length() const { return size(); }
  bool startsWith(const QString& s, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
    return toString().startsWith(s, cs);
  }
  QString mid(qsizetype position, qsizetype n = -1) const { return toString().mid(position, n); }
  qsizetype SizeAtMost() const noexcept { return IsMade() ? size() : m_text.SizeAtMost(); }
  // The text as UTF-16 little-endian bytes, cut after `units` code units; gives the code units
  // written.
  qsizetype WriteUtf16Le(char* out, qsizetype units) const;
  // True while the text is not held but made from the record's parts.
  bool IsMade() const noexcept { return (m_text.m_v & 0xFF) == kMade; }

  friend bool operator==(const FullTitleText& a, const QString& b) { return a.toString() == b; }
  friend bool operator==(const FullTitleText& a, const char* b) {
    return a.toString() == QString::fromUtf8(b);
  }

 private:
  friend class clsItem;
  template <int>
  friend class TitlePartText;
  // Never an inline text: those have bits 4-7 clear. The made text's length in code units
  // stands above it, so that the saver sizes a record without making the title.
  static constexpr std::uint64_t kMade = 0x81;

  FullTitleText() = default;
  FullTitleText(const FullTitleText&) = default;
  void SetMade(qsizetype units) noexcept {
    m_text = CompactText();
    m_text.m_v = kMade | (std::uint64_t(units) << 8);
  }
  void Fix();
  const clsItem& Owner() const noexcept;

  CompactText m_text;
};

// The fields a record keeps but most songs leave empty: the reserved Test3..Test5, Tlong1..Tlong5
// and Tinte1..Tinte5, and the byte positions of a CUE track. A record holds them in a block of
// its own only once one of them is set.
struct ReservedFields {
  CompactText texts[3];
  std::int32_t longs[5] = {};
  std::int16_t shorts[5] = {};
  std::int64_t positions[2] = {};  // Offset, Length
};

// One reserved number, read and assigned like the field it stands for; it takes no room in the
// record. Lives only inside a record.
template <typename T, int Which>
class ReservedNumber {
 public:
  using value_type = T;
  operator T() const noexcept;  // NOLINT: read like the number
  ReservedNumber& operator=(T v);
  ReservedNumber& operator=(const ReservedNumber& o) { return *this = T(o); }

 private:
  friend class clsItem;
  ReservedNumber() = default;
  ReservedNumber(const ReservedNumber&) = default;
  const clsItem& Owner() const noexcept;
  clsItem& Owner() noexcept { return const_cast<clsItem&>(std::as_const(*this).Owner()); }
};

// One reserved text, read and assigned like a CompactText field; it takes no room in the record.
// Lives only inside a record.
template <int Which>
class ReservedText {
 public:
  operator CompactText() const { return Get(); }  // NOLINT: read like the text
  CompactText Get() const;
  QString toString() const { return Get().toString(); }
  QByteArray toUtf8() const { return Get().toUtf8(); }
  std::string toStdString() const { return Get().toStdString(); }
  bool isEmpty() const noexcept;
  qsizetype size() const { return Get().size(); }
  qsizetype length() const { return size(); }
  ReservedText& operator=(const CompactText& s);
  ReservedText& operator=(const QString& s) { return *this = CompactText(s); }
  ReservedText& operator=(const char* s) { return *this = CompactText(s); }
  ReservedText& operator=(const ReservedText& o) { return *this = o.Get(); }

  friend bool operator==(const ReservedText& a, const QString& b) { return a.Get() == b; }
  friend bool operator==(const ReservedText& a, const char* b) { return a.Get() == b; }
  friend bool operator==(const ReservedText& a, const CompactText& b) { return a.Get() == b; }

 private:
  friend class clsItem;
  ReservedText() = default;
  ReservedText(const ReservedText&) = default;
  const clsItem& Owner() const noexcept;
  clsItem& Owner() noexcept { return const_cast<clsItem&>(std::as_const(*this).Owner()); }
};

// A byte position in the decoded stream, Offset or Length: 64-bit, since a long image (an
// audiobook, a DJ mix) runs past 2^31 bytes in 3 h 22 min. Read and assigned like the number;
// it takes no room in the record. Lives only inside a record.
template <int Which>
class BytePosition {
 public:
  using value_type = std::int64_t;
  operator std::int64_t() const noexcept;  // NOLINT: read like the number
  BytePosition& operator=(std::int64_t v);
  BytePosition& operator=(const BytePosition& o) { return *this = std::int64_t(o); }
  BytePosition& operator+=(std::int64_t d) { return *this = std::int64_t(*this) + d; }
  BytePosition& operator-=(std::int64_t d) { return *this = std::int64_t(*this) - d; }

 private:
  friend class clsItem;
  BytePosition() = default;
  BytePosition(const BytePosition&) = default;
  const clsItem& Owner() const noexcept;
  clsItem& Owner() noexcept { return const_cast<clsItem&>(std::as_const(*this).Owner()); }
};

class clsItem {
 public:
  TitlePartText<0> Title;
  TitlePartText<1> Artist;
  TitlePartText<2> Album;
  TitlePartText<3> Track;
  TitlePartText<4> Year;
  FullTitleText FullTitle;
  CompactText Genre;
  [[no_unique_address]] ReservedText<0> Test3;
  [[no_unique_address]] ReservedText<1> Test4;
  [[no_unique_address]] ReservedText<2> Test5;
  CompactText File;
  CompactText FileType;
  float Time = 0.0f;  // length in bytes of 44 100 Hz 16-bit stereo sound
  std::int32_t FileSize = 0;
  std::int32_t Samples = 0;
  bool Tag = false;
  bool Http = false;
  bool Cue = false;
  [[no_unique_address]] BytePosition<0> Offset;
  [[no_unique_address]] BytePosition<1> Length;
  [[no_unique_address]] ReservedNumber<std::int32_t, 0> Tlong1;
  [[no_unique_address]] ReservedNumber<std::int32_t, 1> Tlong2;
  [[no_unique_address]] ReservedNumber<std::int32_t, 2> Tlong3;
  [[no_unique_address]] ReservedNumber<std::int32_t, 3> Tlong4;
  [[no_unique_address]] ReservedNumber<std::int32_t, 4> Tlong5;
  std::int16_t BitRate = 0;
  std::int16_t Channel = 0;
  std::int16_t Rating = 0;
  [[no_unique_address]] ReservedNumber<std::int16_t, 0> Tinte1;
  [[no_unique_address]] ReservedNumber<std::int16_t, 1> Tinte2;
  [[no_unique_address]] ReservedNumber<std::int16_t, 2> Tinte3;
  [[no_unique_address]] ReservedNumber<std::int16_t, 3> Tinte4;
  [[no_unique_address]] ReservedNumber<std::int16_t, 4> Tinte5;

  // The largest byte position or length a record keeps (Time, Offset, Length): 2^39 - 1, some
  // 36 days of sound.
  static constexpr std::int64_t MaxPosition = (std::int64_t(1) << 39) - 1;

  // The reserved fields and positions in one look, for a pass over all of them; null while all
  // are empty.
  const ReservedFields* Reserved() const noexcept { return m_oSide.Reserved(); }

  // Copies the descriptive fields of `nItem` (not File, Tag, Http, Cue, Offset, Length). The
  // user's Rating is kept: a tag refresh never clears what the user chose.
  void SongInfo(const clsItem& nItem);

  // The search folding of File, Artist, Album and Title (SearchKey), NUL between the parts, and
  // the pinyin spellings of the tag fields, built on first use and rebuilt whenever one of those
  // texts changed since. The views stay valid until the record is searched again after a change,
  // assigned or destroyed.
  QByteArrayView SearchKeyView() const;
  QByteArrayView SearchPinyinView() const;

  // FullTitle = full, for a loader that has the code units each part was given: `parts` are the
  // texts of Title, Artist, Album, Track and Year in that order, which those fields must hold.
  // The same as assigning `full`, but matched against the parts as read, not as held.
  void SetFullTitleAsRead(QStringView full, const QStringView (&parts)[5]);

  // Track normalisation: the text before the first "/" (or "\") when that stands at the
  // second character or later, padded to the width of `pattern` ("00", "0000") when it
  // reads as a number.
  static QString NormaliseTrack(const QString& track, const QString& pattern);
  // Artist - Album (Year) Track.Title
  static QString MakeFullTitle(const QString& artist, const QString& album, const QString& year,
                               const QString& track, const QString& title);

 private:
  friend class FullTitleText;
  template <int>
  friend class TitlePartText;
  template <typename, int>
  friend class ReservedNumber;
  template <int>
  friend class ReservedText;
  template <int>
  friend class BytePosition;
  // The made full title in at most eleven pieces: texts of this record and separators.
  // Filled only as far as MadeTitlePieces says: left uninitialised, since every record saved
  // asks for them.
  struct TitlePiece {
    const CompactText* text;  // null for a separator
    const char* separator;
    qsizetype separatorSize;
  };
  int MadeTitlePieces(TitlePiece (&out)[12]) const;
  // The pieces as UTF-16LE bytes at `out`, cut after `units` code units.
  static void WritePieces(const TitlePiece* pieces, int n, char* out, qsizetype units);
  bool IsMadeTitle(QStringView s) const;

  // The folded bytes and the texts they were made from share one heap block, so a record that
  // has been searched pays one pointer in itself and one allocation. The kept texts share the
  // fields' buffers: the same buffer means the same text, and a reassigned or changed field
  // always shows a different one. A copy of a record starts without a key and folds again.
  struct KeyBlock {
    CompactText file, artist, album, title;
    std::int32_t size = 0, textSize = 0;
    const char* Bytes() const { return reinterpret_cast<const char*>(this + 1); }
  };
  const KeyBlock& Key() const;

  // One word for what most records never need: the search key alone, or the key and the
  // reserved fields. A copy copies the reserved fields, never the key.
  class Side {
   public:
    Side() noexcept = default;
    Side(const Side& o) : m_v(Copy(o)) {}
    Side(Side&& o) noexcept : m_v(o.Load()) { o.Store(0); }
    Side& operator=(const Side& o);
    Side& operator=(Side&& o) noexcept;
    ~Side() { Clear(Load()); }

    const ReservedFields* Reserved() const noexcept {
      const std::uintptr_t v = Load();
      return (v & 1) ? &reinterpret_cast<const Extra*>(v & ~std::uintptr_t(1))->fields : nullptr;
    }
    ReservedFields& MakeReserved();
    KeyBlock* GetKey() const noexcept {
      const std::uintptr_t v = Load();
      return (v & 1) ? reinterpret_cast<const Extra*>(v & ~std::uintptr_t(1))->key
                     : reinterpret_cast<KeyBlock*>(v);
    }
    void SetKey(KeyBlock* key) const noexcept;  // frees the one it replaces

   private:
    struct Extra {
      ReservedFields fields;
      KeyBlock* key = nullptr;
    };
    static std::uintptr_t Copy(const Side& o);
    static void Clear(std::uintptr_t v) noexcept;
    static void FreeKey(KeyBlock* key) noexcept;
    // 0; a KeyBlock*; or an Extra* with the low bit set.
    // Relaxed: a search on the window's thread may set the key while the saver's thread reads the
    // reserved fields of the same record, which only a change of the record (under its lock)
    // moves.
    std::uintptr_t Load() const noexcept { return m_v.load(std::memory_order_relaxed); }
    void Store(std::uintptr_t v) const noexcept { m_v.store(v, std::memory_order_relaxed); }
    mutable std::atomic<std::uintptr_t> m_v{0};
  };
  Side m_oSide;
};

// A record's parts find the record from their own place in it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
template <int Which>
TitlePartText<Which>& TitlePartText<Which>::Set(const CompactText& s) {
  constexpr std::size_t offsets[] = {offsetof(clsItem, Title), offsetof(clsItem, Artist),
                                     offsetof(clsItem, Album), offsetof(clsItem, Track),
                                     offsetof(clsItem, Year)};
  auto* owner = reinterpret_cast<clsItem*>(reinterpret_cast<char*>(this) - offsets[Which]);
  if (owner->FullTitle.IsMade()) owner->FullTitle.Fix();
  CompactText::operator=(s);
  return *this;
}

inline const clsItem& FullTitleText::Owner() const noexcept {
  return *reinterpret_cast<const clsItem*>(reinterpret_cast<const char*>(this) -
                                           offsetof(clsItem, FullTitle));
}

template <typename T, int Which>
const clsItem& ReservedNumber<T, Which>::Owner() const noexcept {
  constexpr std::size_t longs[] = {offsetof(clsItem, Tlong1), offsetof(clsItem, Tlong2),
                                   offsetof(clsItem, Tlong3), offsetof(clsItem, Tlong4),
                                   offsetof(clsItem, Tlong5)};
  constexpr std::size_t shorts[] = {offsetof(clsItem, Tinte1), offsetof(clsItem, Tinte2),
                                    offsetof(clsItem, Tinte3), offsetof(clsItem, Tinte4),
                                    offsetof(clsItem, Tinte5)};
  constexpr std::size_t at = sizeof(T) == 4 ? longs[Which] : shorts[Which];
  return *reinterpret_cast<const clsItem*>(reinterpret_cast<const char*>(this) - at);
}

template <int Which>
const clsItem& ReservedText<Which>::Owner() const noexcept {
  constexpr std::size_t offsets[] = {offsetof(clsItem, Test3), offsetof(clsItem, Test4),
                                     offsetof(clsItem, Test5)};
  return *reinterpret_cast<const clsItem*>(reinterpret_cast<const char*>(this) - offsets[Which]);
}

template <int Which>
const clsItem& BytePosition<Which>::Owner() const noexcept {
  constexpr std::size_t offsets[] = {offsetof(clsItem, Offset), offsetof(clsItem, Length)};
  return *reinterpret_cast<const clsItem*>(reinterpret_cast<const char*>(this) - offsets[Which]);
}
#pragma GCC diagnostic pop

template <int Which>
BytePosition<Which>::operator std::int64_t() const noexcept {
  const ReservedFields* r = Owner().m_oSide.Reserved();
  return r ? r->positions[Which] : 0;
}

template <int Which>
BytePosition<Which>& BytePosition<Which>::operator=(std::int64_t v) {
  clsItem& owner = Owner();
  if (v != 0 || owner.m_oSide.Reserved()) owner.m_oSide.MakeReserved().positions[Which] = v;
  return *this;
}

template <typename T, int Which>
ReservedNumber<T, Which>::operator T() const noexcept {
  const ReservedFields* r = Owner().m_oSide.Reserved();
  if (!r) return 0;
  if constexpr (sizeof(T) == 4)
    return r->longs[Which];
  else
    return r->shorts[Which];
}

template <typename T, int Which>
ReservedNumber<T, Which>& ReservedNumber<T, Which>::operator=(T v) {
  clsItem& owner = Owner();
  if (v == 0 && !owner.m_oSide.Reserved()) return *this;
  ReservedFields& r = owner.m_oSide.MakeReserved();
  if constexpr (sizeof(T) == 4)
    r.longs[Which] = v;
  else
    r.shorts[Which] = v;
  return *this;
}

template <int Which>
CompactText ReservedText<Which>::Get() const {
  const ReservedFields* r = Owner().m_oSide.Reserved();
  return r ? r->texts[Which] : CompactText();
}

template <int Which>
bool ReservedText<Which>::isEmpty() const noexcept {
  const ReservedFields* r = Owner().m_oSide.Reserved();
  return !r || r->texts[Which].isEmpty();
}

template <int Which>
ReservedText<Which>& ReservedText<Which>::operator=(const CompactText& s) {
  clsItem& owner = Owner();
  if (s.isEmpty() && !owner.m_oSide.Reserved()) return *this;
  owner.m_oSide.MakeReserved().texts[Which] = s;
  return *this;
}

using ItemPtr = std::shared_ptr<clsItem>;
