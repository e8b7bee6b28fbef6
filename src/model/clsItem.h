#pragma once
// One playlist entry: an audio file, or one track of a CUE sheet inside an audio file.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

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

class clsItem {
 public:
  TitlePartText<0> Title;
  TitlePartText<1> Artist;
  TitlePartText<2> Album;
  TitlePartText<3> Track;
  TitlePartText<4> Year;
  FullTitleText FullTitle;
  CompactText Genre;
  CompactText Test3;
  CompactText Test4;
  CompactText Test5;
  float Time = 0.0f;  // length in bytes of 44 100 Hz 16-bit stereo sound
  CompactText File;
  CompactText FileType;
  std::int32_t FileSize = 0;
  bool Tag = false;
  bool Http = false;
  bool Cue = false;
  // Byte positions in the decoded stream, 64-bit: a long image (an audiobook, a DJ mix) runs
  // past 2^31 bytes in 3 h 22 min.
  std::int64_t Offset = 0;
  std::int64_t Length = 0;
  std::int32_t Samples = 0;
  std::int32_t Tlong1 = 0, Tlong2 = 0, Tlong3 = 0, Tlong4 = 0, Tlong5 = 0;
  std::int16_t BitRate = 0;
  std::int16_t Channel = 0;
  std::int16_t Rating = 0;
  std::int16_t Tinte1 = 0, Tinte2 = 0, Tinte3 = 0, Tinte4 = 0, Tinte5 = 0;

  // The largest byte position or length a record keeps (Time, Offset, Length): 2^39 - 1, some
  // 36 days of sound.
  static constexpr std::int64_t MaxPosition = (std::int64_t(1) << 39) - 1;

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
  class FoldedKey {
   public:
    FoldedKey() = default;
    FoldedKey(const FoldedKey&) {}
    FoldedKey(FoldedKey&&) noexcept = default;
    FoldedKey& operator=(const FoldedKey&) {
      m_block.reset();
      return *this;
    }
    FoldedKey& operator=(FoldedKey&&) noexcept = default;
    struct Block {
      CompactText file, artist, album, title;
      std::int32_t size = 0, textSize = 0;
      const char* Bytes() const { return reinterpret_cast<const char*>(this + 1); }
    };
    const Block& Get(const clsItem& item) const;

   private:
    struct Free {
      void operator()(Block* b) const;
    };
    mutable std::unique_ptr<Block, Free> m_block;
  };
  FoldedKey m_oKey;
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
#pragma GCC diagnostic pop

using ItemPtr = std::shared_ptr<clsItem>;
