#pragma once
// One playlist entry: an audio file, or one track of a CUE sheet inside an audio file.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <memory>

class clsItem {
 public:
  QString Title;
  QString Artist;
  QString Album;
  QString Track;
  QString Year;
  QString FullTitle;
  QString Genre;
  QString Test3;
  QString Test4;
  QString Test5;
  float Time = 0.0f;  // length in bytes of 44 100 Hz 16-bit stereo sound
  QString CueTime;    // only on the CUE reader's working records; never stored
  QString File;
  QString FileType;
  std::int32_t FileSize = 0;
  bool Tag = false;
  bool Http = false;
  bool Cue = false;
  std::int32_t Offset = 0;
  std::int32_t Length = 0;
  std::int32_t Samples = 0;
  std::int32_t Tlong1 = 0, Tlong2 = 0, Tlong3 = 0, Tlong4 = 0, Tlong5 = 0;
  std::int16_t BitRate = 0;
  std::int16_t Channel = 0;
  std::int16_t Rating = 0;
  std::int16_t Tinte1 = 0, Tinte2 = 0, Tinte3 = 0, Tinte4 = 0, Tinte5 = 0;

  // Copies the descriptive fields of `nItem` (not File, CueTime, Tag, Http, Cue, Offset,
  // Length). The user's Rating is kept: a tag refresh never clears what the user chose.
  void SongInfo(const clsItem& nItem);

  // The search folding of File, Artist, Album and Title (SearchKey), NUL between the parts, and
  // the pinyin spellings of the tag fields, built on first use and rebuilt whenever one of those
  // texts changed since. The views stay valid until the record is searched again after a change,
  // assigned or destroyed.
  QByteArrayView SearchKeyView() const;
  QByteArrayView SearchPinyinView() const;

  // Track normalisation: the text before the first "/" (or "\") when that stands at the
  // second character or later, padded to the width of `pattern` ("00", "0000") when it
  // reads as a number.
  static QString NormaliseTrack(const QString& track, const QString& pattern);
  // Artist - Album (Year) Track.Title
  static QString MakeFullTitle(const QString& artist, const QString& album, const QString& year,
                               const QString& track, const QString& title);

 private:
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
      QString file, artist, album, title;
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

using ItemPtr = std::shared_ptr<clsItem>;
