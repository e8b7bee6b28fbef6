#include "storage/ModDatabase.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <string>

#include "model/RecentTexts.h"
#include "model/clsArray.h"
#include "platform/ByteHash.h"
#include "platform/RegularFile.h"
#include "storage/LoadWorkers.h"
#include "storage/PlaylistPage.h"
#include "storage/SongFileCheck.h"

namespace ModDatabase {

namespace {

// Reads the file through a window of its bytes, so that a huge file never has to fit in memory.
// Callers check Left() before each read; a file that shrinks while it is read ends early.
class Reader {
 public:
  explicit Reader(const QByteArray& b) : m_buf(b), m_size(b.size()) {}
  Reader(QIODevice* dev, qint64 size) : m_dev(dev), m_size(size) {}
  qint64 Pos() const { return m_base + m_at; }
  qint64 Left() const { return m_size - Pos(); }
  // Of every byte read from the device so far.
  const ByteHash& Hash() const { return m_hash; }
  // The bytes already in the buffer from the position on, without reading more; Skip(n) passes n
  // of them.
  const unsigned char* Peek(qsizetype& n) const {
    n = m_buf.size() - m_at;
    return P() + m_at;
  }
  void Skip(qsizetype n) { m_at += n; }
  // From here on the bytes stay in the buffer until Unmark(), so that Marked() can give them.
  void Mark() { m_mark = m_at; }
  void Unmark() { m_mark = -1; }
  // The bytes from the mark to the file position `end`, at most the position now.
  QByteArray Marked(qint64 end) const {
    return QByteArray(m_buf.constData() + m_mark, qsizetype(end - (m_base + m_mark)));
  }
  std::uint8_t U8() { return Need(1) ? P()[m_at++] : 0; }
  std::int16_t I16() {
    if (!Need(2)) return 0;
    const unsigned char* p = P() + m_at;
    m_at += 2;
    return std::int16_t(std::uint16_t(p[0] | (p[1] << 8)));
  }
  std::int32_t I32() {
    if (!Need(4)) return 0;
    const unsigned char* p = P() + m_at;
    m_at += 4;
    return std::int32_t(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                        (std::uint32_t(p[3]) << 24));
  }
  // The next `n` bytes in place, or null when the file holds fewer; they last until the next read.
  const unsigned char* Take(qsizetype n) {
    if (!Need(n)) return nullptr;
    const unsigned char* p = P() + m_at;
    m_at += n;
    return p;
  }
  // `bytes` UTF-16LE bytes; an odd last byte is not a whole code unit and is skipped.
  QString Text(qsizetype bytes) {
    if (!Need(bytes)) return QString();
    const unsigned char* p = P() + m_at;
    QString s(bytes / 2, Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(s.data());
    for (qsizetype i = 0; i < bytes / 2; ++i) d[i] = char16_t(p[2 * i] | (p[2 * i + 1] << 8));
    m_at += bytes;
    return s;
  }
  // `bytes` UTF-16LE bytes as code units, read in place where the host's order and the address
  // allow, else copied to `units`; an odd last byte is skipped. The view lasts until the next read.
  QStringView View(qsizetype bytes, std::u16string& units) {
    const qsizetype n = bytes / 2;
    if (!Need(bytes)) return QStringView();
    const unsigned char* from = P() + m_at;
    m_at += bytes;
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
      if (reinterpret_cast<std::uintptr_t>(from) % alignof(char16_t) == 0)
        return QStringView(reinterpret_cast<const char16_t*>(from), n);
      units.resize(size_t(n));
      std::memcpy(units.data(), from, size_t(n) * 2);
    } else {
      units.resize(size_t(n));
      for (qsizetype i = 0; i < n; ++i) units[size_t(i)] = char16_t(from[2 * i] | (from[2 * i + 1] << 8));
    }
    return QStringView(units.data(), n);
  }

 private:
  static constexpr qint64 kChunk = 1 << 20;
  const unsigned char* P() const { return reinterpret_cast<const unsigned char*>(m_buf.constData()); }
  bool Need(qint64 n) { return m_buf.size() - m_at >= n || (m_dev && Refill(n)); }
  // Kept out of line, so that the reads above stay a compare in the caller.
  Q_NEVER_INLINE bool Refill(qint64 n) {
    // The bytes still wanted move to the front and the next chunk is read in behind them, into
    // the same buffer each time: a new chunk's memory would be faulted in page by page.
    const qsizetype from = m_mark >= 0 ? m_mark : m_at;
    const qsizetype rest = m_buf.size() - from;
    if (rest > 0 && from > 0) std::memmove(m_buf.data(), m_buf.constData() + from, size_t(rest));
    m_base += from;
    m_at -= from;
    if (m_mark >= 0) m_mark = 0;
    const qint64 want = std::min(std::max(n - (rest - m_at), kChunk), m_size - m_base - rest);
    m_buf.resize(rest);
    if (want > 0) {
      m_buf.resize(rest + want);
      const qint64 got = m_dev->read(m_buf.data() + rest, want);
      if (got > 0) m_hash.Add(m_buf.constData() + rest, got);
      m_buf.resize(rest + std::max<qint64>(got, 0));
    }
    if (m_buf.size() - m_at >= n) return true;
    m_size = m_base + m_buf.size();  // the file ended before its measured size
    return false;
  }

  QIODevice* m_dev = nullptr;
  QByteArray m_buf;
  qint64 m_base = 0;  // file position of m_buf's first byte
  qsizetype m_at = 0;
  qsizetype m_mark = -1;  // in m_buf, or none
  qint64 m_size;
  ByteHash m_hash;  // of the bytes read from the device
};

enum class Read { Record, End, Damaged };

// The code units of a record's texts as read, kept while the next record is read: the same units
// are the same text, so the next record shares the previous one's text without decoding it, and
// its full title is matched against its own parts as read.
struct ReadTexts {
  enum { kTitle, kArtist, kAlbum, kTrack, kYear, kFile, kFileType, kGenre, kCount };
  std::u16string units;   // keeps its room from record to record
  std::u16string copied;  // a text read where it could not be viewed in place
  qsizetype at[kCount] = {}, size[kCount] = {};

  void Clear() { units.clear(); }
  void Keep(int i, QStringView v) {
    at[i] = qsizetype(units.size());
    size[i] = v.size();
    units.append(v.utf16(), size_t(v.size()));
  }
  QStringView Get(int i) const { return QStringView(units.data() + at[i], size[i]); }
  bool Same(int i, QStringView v) const {
    return size[i] == v.size() && std::memcmp(units.data() + at[i], v.utf16(), size_t(v.size()) * 2) == 0;
  }
};

// The numbers one by one, for a record that may end among them; the texts after them.
bool ReadNumbers(Reader& r, std::int32_t (&longs)[10], std::int16_t (&shorts)[8]);
Read ReadTextsOf(Reader& r, clsItem& it, const clsItem* previous, const ReadTexts* previousTexts,
                 ReadTexts& texts, RecentTexts& recent);

// The record's numbers from the ten 32-bit and eight 16-bit fields as stored.
void SetNumbers(clsItem& it, bool wide, const std::int32_t (&longs)[10], const std::int16_t (&shorts)[8]) {
  std::int64_t time = longs[0], offset = longs[1], length = longs[2];
  if (wide) {
    const auto high = std::uint32_t(longs[5]);
    auto join = [](std::int32_t low, std::uint32_t bits) {
      return (std::int64_t(bits & 0xFF) << 31) | std::int64_t(std::uint32_t(low) & 0x7FFFFFFF);
    };
    time = join(longs[0], high);
    offset = join(longs[1], high >> 8);
    length = join(longs[2], high >> 16);
  }
  // No length is negative; older versions stored some for a sheet whose audio did not open.
  it.Time = float(std::max<std::int64_t>(0, time));
  it.Offset = offset;
  it.Length = length;
  it.FileSize = std::max<std::int32_t>(0, longs[3]);
  it.Samples = longs[4];
  it.Tlong1 = wide ? 0 : longs[5];
  it.Tlong2 = longs[6];
  it.Tlong3 = longs[7];
  it.Tlong4 = longs[8];
  it.Tlong5 = longs[9];
  it.BitRate = shorts[0];
  it.Channel = shorts[1];
  it.Rating = shorts[2];
  it.Tinte1 = shorts[3];
  it.Tinte2 = shorts[4];
  it.Tinte3 = shorts[5];
  it.Tinte4 = shorts[6];
  it.Tinte5 = shorts[7];
}

// One record; anything but a record ends the block: the end byte, or a damaged or truncated
// record (any flags byte with bit 3 set ends it, but only 0xFF is the byte a save writes).
// `previous` and `previousTexts` are the record read just before with its texts, or both null;
// `texts` gets this record's; `recent` holds the texts of the records read before in this run.
Read ReadRecord(Reader& r, clsItem& it, const clsItem* previous, const ReadTexts* previousTexts,
                ReadTexts& texts, RecentTexts& recent) {
  if (r.Left() < 1) return Read::Damaged;
  const std::uint8_t flags = r.U8();
  it.Tag = flags & 1;
  it.Cue = flags & 2;
  it.Http = flags & 4;
  if (flags & 8) return flags == 0xFF ? Read::End : Read::Damaged;
  std::int32_t longs[10];
  std::int16_t shorts[8];
  // The numbers in one step where the bytes are there; else one by one, to find where they end.
  if (const unsigned char* p = r.Left() >= 56 ? r.Take(56) : nullptr) {
    auto i32 = [](const unsigned char* b) {
      return std::int32_t(std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
                          (std::uint32_t(b[3]) << 24));
    };
    for (int i = 0; i < 10; ++i) longs[i] = i32(p + 4 * i);
    for (int i = 0; i < 8; ++i) shorts[i] = std::int16_t(std::uint16_t(p[40 + 2 * i] | (p[41 + 2 * i] << 8)));
  } else {
    if (!ReadNumbers(r, longs, shorts)) return Read::Damaged;
  }
  SetNumbers(it, flags & kWideNumbers, longs, shorts);
  return ReadTextsOf(r, it, previous, previousTexts, texts, recent);
}

bool ReadNumbers(Reader& r, std::int32_t (&longs)[10], std::int16_t (&shorts)[8]) {
  for (std::int32_t& v : longs) {
    if (r.Left() < 4) return false;
    v = r.I32();
  }
  for (std::int16_t& v : shorts) {
    if (r.Left() < 2) return false;
    v = r.I16();
  }
  return true;
}

Read ReadTextsOf(Reader& r, clsItem& it, const clsItem* previous, const ReadTexts* previousTexts,
                 ReadTexts& texts, RecentTexts& recent) {
  // The same text as in the previous record shares its block: songs of one album stand together,
  // so their artist, album, year, type and genre are held once per run instead of once per song,
  // and the songs of one folder hold the folder once. A text met a few records back is found
  // in `recent`.
  static const clsItem empty;
  const clsItem& like = previous ? *previous : empty;
  texts.Clear();
  std::u16string& units = texts.copied;
  auto next = [&](QStringView& view) {
    if (r.Left() < 2) return false;
    const std::int16_t len = r.I16();
    if (len < 0 || len > r.Left()) return false;
    view = r.View(len, units);
    return true;
  };
  auto shared = [&](int i, QStringView v, const CompactText& before) {
    texts.Keep(i, v);
    return previousTexts && previousTexts->Same(i, v) ? before : recent.Get(v);
  };
  QStringView v;
  if (!next(v)) return Read::Damaged;
  it.Title = shared(ReadTexts::kTitle, v, like.Title);
  if (!next(v)) return Read::Damaged;
  it.Artist = shared(ReadTexts::kArtist, v, like.Artist);
  if (!next(v)) return Read::Damaged;
  it.Album = shared(ReadTexts::kAlbum, v, like.Album);
  if (!next(v)) return Read::Damaged;
  it.Track = shared(ReadTexts::kTrack, v, like.Track);
  if (!next(v)) return Read::Damaged;
  it.Year = shared(ReadTexts::kYear, v, like.Year);
  if (!next(v)) return Read::Damaged;
  it.File = CompactText::PathLike(v, like.File, &recent.Arena());
  if (!next(v)) return Read::Damaged;
  it.FileType = shared(ReadTexts::kFileType, v, like.FileType);
  if (!next(v)) return Read::Damaged;
  // After the parts, so that a title made from them is not held.
  it.SetFullTitleAsRead(
      v, {texts.Get(ReadTexts::kTitle), texts.Get(ReadTexts::kArtist), texts.Get(ReadTexts::kAlbum),
          texts.Get(ReadTexts::kTrack), texts.Get(ReadTexts::kYear)});
  if (!next(v)) return Read::Damaged;
  it.Genre = shared(ReadTexts::kGenre, v, like.Genre);
  if (!next(v)) return Read::Damaged;
  it.Test3 = CompactText(v);
  if (!next(v)) return Read::Damaged;
  it.Test4 = CompactText(v);
  if (!next(v)) return Read::Damaged;
  it.Test5 = CompactText(v);
  return it.File.isEmpty() ? Read::Damaged : Read::Record;
}

void PutU16(QByteArray& out, std::uint16_t v) {
  out.append(char(v & 0xFF));
  out.append(char(v >> 8));
}

void PutI32(char* d, std::int32_t v) {
  const auto u = std::uint32_t(v);
  d[0] = char(u & 0xFF);
  d[1] = char((u >> 8) & 0xFF);
  d[2] = char((u >> 16) & 0xFF);
  d[3] = char(u >> 24);
}

void PutI16(char* d, std::int16_t v) {
  const auto u = std::uint16_t(v);
  d[0] = char(u & 0xFF);
  d[1] = char(u >> 8);
}

// The number of code units written for `s`: at most 16383 (32767 bytes), and never ending on the
// first half of a surrogate pair, so that a cut text stays readable and whole characters.
qsizetype StoredUnits(const QString& s) {
  qsizetype n = s.size();
  if (n > kMaxTextBytes / 2) {
    n = kMaxTextBytes / 2;
    if (s.at(n - 1).isHighSurrogate()) --n;
  }
  return n;
}

// The same for a record's text, read without making a QString of it.
template <typename Text>
qsizetype StoredUnits(const Text& t) {
  const qsizetype n = t.size();
  return n > kMaxTextBytes / 2 ? StoredUnits(t.toString()) : n;
}

// Room for the stored units of a record's text: its size as found without decoding, or for a
// text that may be too long, the units it is cut to.
template <typename Text>
qsizetype StoredRoom(const Text& t) {
  const qsizetype n = t.SizeAtMost();
  return n > kMaxTextBytes / 2 ? StoredUnits(t) : n;
}

// Writes the text and then its length, known only once written.
template <typename Text>
char* PutText(char* d, const Text& t, qsizetype room) {
  const qsizetype n = t.WriteUtf16Le(d + 2, room);
  PutI16(d, std::int16_t(n * 2));
  return d + 2 + 2 * n;
}

std::int64_t RoundedTime(float t) {
  const double r = std::nearbyint(double(t));  // halves to even
  if (!(r >= double(std::numeric_limits<std::int32_t>::min()))) return std::isnan(r) ? 0 : INT32_MIN;
  if (r > double(clsItem::MaxPosition)) return clsItem::MaxPosition;
  return std::int64_t(r);
}

}  // namespace

namespace {

// Where a record ends, found as ReadRecord reads it but without making it: the same outcome at the
// same position, so that a damaged record ends its block where it always did.
Read SkipRecord(Reader& r) {
  // Most records lie whole in the bytes already read and are passed over in one walk; anything
  // else (a record across the buffer's end, an end byte, damage) is read step by step below.
  {
    qsizetype n = 0;
    const unsigned char* p = r.Peek(n);
    qsizetype at = 1 + 56;
    bool whole = n >= at && (p[0] & 8) == 0;
    qsizetype fileBytes = 0;
    for (int t = 0; whole && t < 12; ++t) {
      if (at + 2 > n) {
        whole = false;
        break;
      }
      const auto len = std::int16_t(std::uint16_t(p[at] | (p[at + 1] << 8)));
      at += 2;
      if (len < 0 || at + len > n) whole = false;
      at += len;
      if (t == 5) fileBytes = len;
    }
    if (whole && fileBytes / 2 > 0) {
      r.Skip(at);
      return Read::Record;
    }
  }
  if (r.Left() < 1) return Read::Damaged;
  const std::uint8_t flags = r.U8();
  if (flags & 8) return flags == 0xFF ? Read::End : Read::Damaged;
  if (r.Left() >= 56) {
    r.Take(56);
  } else {
    // Too few bytes for the numbers: read one by one as far as they go, as ReadNumbers does.
    for (int i = 0; i < 10; ++i) {
      if (r.Left() < 4) return Read::Damaged;
      r.I32();
    }
    for (int i = 0; i < 8; ++i) {
      if (r.Left() < 2) return Read::Damaged;
      r.I16();
    }
  }
  qsizetype fileBytes = 0;
  for (int t = 0; t < 12; ++t) {
    if (r.Left() < 2) return Read::Damaged;
    const std::int16_t len = r.I16();
    if (len < 0 || len > r.Left() || !r.Take(len)) return Read::Damaged;
    if (t == 5) fileBytes = len;
  }
  return fileBytes / 2 == 0 ? Read::Damaged : Read::Record;  // a record without a file is damaged
}

// A block's title and playing position as a save writes them: an even title length that the
// file holds, and a playing position in a page or none. False when the bytes there do not read as
// a block's head (the file ends among them, or they are something else): what follows is not a
// playlist, and reading it as one would make junk playlists of it.
bool ReadBlockHead(Reader& r, Playlist& pl, std::int32_t& playing) {
  if (r.Left() < 2) return false;
  const std::int16_t len = r.I16();
  if (len < 0 || len % 2 != 0 || len > r.Left()) return false;
  pl.Title = r.Text(len);
  if (r.Left() < 4) return false;
  playing = r.I32();
  return playing >= -1 && playing < clsArray::kCapacity;
}

// A page holds no more than its capacity; what lies beyond could never be shown or saved again.
void TakeSong(Playlist& pl, ItemPtr&& item, bool& clean) {
  if (pl.Items.size() >= size_t(clsArray::kCapacity)) {
    clean = false;
    return;
  }
  pl.Items.push_back(std::move(item));
}

// The file's head, the block limit and each block's head and playing mark over any source of
// bytes; `readSongs(pl, clean)` reads the records of one block into `pl` and is false when they
// did not end at the block's end byte: where the next block would begin is then unknown, so the
// load ends there.
template <typename ReadSongs>
Contents ParseBlocks(Reader& r, ReadSongs readSongs) {
  Contents c;
  if (r.Left() < 2) {
    c.Complete = r.Left() == 0;
    return c;
  }
  const int n = r.U8();
  c.Active = r.U8();
  bool clean = true;
  for (int b = 0; b < n && b < kMaxBlocks; ++b) {
    Playlist pl;
    std::int32_t playing = -1;
    if (!ReadBlockHead(r, pl, playing)) {
      clean = false;
      break;
    }
    const bool ended = readSongs(pl, clean);
    pl.Playing = playing >= 0 && playing < std::int64_t(pl.Items.size()) ? playing : -1;
    c.Playlists.push_back(std::move(pl));
    if (!ended) {
      clean = false;
      break;
    }
  }
  c.Complete = clean && r.Left() == 0;
  return c;
}

// Songs made together share one allocation and one count, so that a song costs its record and
// nothing beside it; the slab goes with its last song. Small enough that a few songs kept of
// many hold little.
struct SongSlab {
  static constexpr size_t kSongs = 64;
  std::vector<clsItem> songs;  // never grows past the room it was given: songs point into it
};

// The records of a block made into songs one after another, each sharing the texts of the one
// before it and of those met lately.
class SongReader {
 public:
  // `expected`: the records there are to read, when known, so that the last slab fits them.
  // `spare`: where the chunks of the texts' arena come from and go back to, when runs on
  // several threads make songs of one load.
  explicit SongReader(size_t expected = SIZE_MAX, TextArena::Spare* spare = nullptr)
      : m_left(expected), m_recent(spare) {}
  SongReader(const SongReader&) = delete;  // points into itself
  SongReader& operator=(const SongReader&) = delete;

  // The next record as a new song in `item`.
  Read Next(Reader& r, ItemPtr& item) {
    if (!m_slab || m_slab->songs.size() == m_slab->songs.capacity()) {
      m_slab = std::make_shared<SongSlab>();
      m_slab->songs.reserve(std::clamp<size_t>(m_left, 1, SongSlab::kSongs));
    }
    clsItem& song = m_slab->songs.emplace_back();
    const Read read =
        ReadRecord(r, song, m_previous.get(), m_previous ? m_previousTexts : nullptr, *m_texts, m_recent);
    if (read != Read::Record) {
      m_slab->songs.pop_back();
      item = nullptr;
      return read;
    }
    item = ItemPtr(m_slab, &song);
    if (m_left != SIZE_MAX && m_left > 0) --m_left;
    m_previous = item;
    std::swap(m_texts, m_previousTexts);
    return read;
  }

 private:
  std::shared_ptr<SongSlab> m_slab;
  size_t m_left;
  ItemPtr m_previous;
  ReadTexts m_textsA, m_textsB;
  ReadTexts *m_texts = &m_textsA, *m_previousTexts = &m_textsB;
  RecentTexts m_recent;
};

// The damaged-record rule and the missing-song rule, reading in order.
Contents ParseFrom(Reader& r, const std::function<bool(const clsItem&)>& keep) {
  return ParseBlocks(r, [&](Playlist& pl, bool& clean) {
    SongReader songs;
    while (true) {
      ItemPtr item;
      const Read read = songs.Next(r, item);
      if (read != Read::Record) return read == Read::End;
      if (keep && !keep(*item)) continue;
      TakeSong(pl, std::move(item), clean);
    }
  });
}

// Records found whole by SkipRecord, made into songs by a worker.
struct RecordRun {
  QByteArray bytes;
  int records = 0;
  std::vector<ItemPtr> songs;  // those that stay, in order
};

void MakeSongs(RecordRun& run, SongFileCheck* files, TextArena::Spare& spare) {
  Reader r(run.bytes);
  run.songs.reserve(size_t(run.records));
  SongReader songs(size_t(run.records), &spare);
  for (int i = 0; i < run.records; ++i) {
    ItemPtr item;
    if (songs.Next(r, item) != Read::Record) break;
    if (files && !files->Keep(*item)) continue;
    run.songs.push_back(std::move(item));
  }
}

// ParseFrom over a file, with the missing-song rule when `check`: the reading only finds where
// the records end, and runs of them are made into songs and their files checked on `workers`
// meanwhile. The first song of a run shares no text with the song before it, which costs a few
// bytes and changes nothing else.
Contents ParseInRuns(Reader& r, LoadWorkers& workers, bool check) {
  constexpr int kRun = 1024;
  constexpr size_t kHeldRuns = 16;  // a huge block is never held whole
  TextArena::Spare spare;           // outlives the runs: each block settles its runs before it ends
  return ParseBlocks(r, [&](Playlist& pl, bool& clean) {
    std::deque<RecordRun> runs;
    auto settle = [&] {
      workers.Wait();
      for (RecordRun& run : runs)
        for (ItemPtr& song : run.songs) TakeSong(pl, std::move(song), clean);
      runs.clear();
    };
    int records = 0;
    qint64 end = r.Pos();
    auto send = [&] {
      RecordRun& run = runs.emplace_back();
      run.bytes = r.Marked(end);
      run.records = records;
      records = 0;
      workers.Run(
          [&run, check, &spare](SongFileCheck& files) { MakeSongs(run, check ? &files : nullptr, spare); });
      if (runs.size() >= kHeldRuns) settle();
    };
    r.Mark();
    Read read = Read::Record;
    while ((read = SkipRecord(r)) == Read::Record) {
      end = r.Pos();
      if (++records == kRun) {
        send();
        r.Mark();
      }
    }
    if (records > 0) send();
    r.Unmark();
    settle();
    return read == Read::End;
  });
}

}  // namespace

Contents Parse(const QByteArray& bytes, const std::function<bool(const clsItem&)>& keep) {
  Reader r(bytes);
  return ParseFrom(r, keep);
}

bool KeepSong(const QString& file) { return SongFileCheck::Keep(file); }

Contents Load(const QString& path, bool keepMissing) {
  RegularFile opened(path);
  QFile file;
  if (!opened.OpenInto(file)) return {};
  Reader r(&file, file.size());
  LoadWorkers workers;
  Contents c = ParseInRuns(r, workers, !keepMissing);
  // Read to its end, and no further than the size it had: the bytes the file holds.
  if (r.Left() == 0 && r.Hash().Size() == r.Pos() && file.atEnd()) {
    c.FileHash = r.Hash().Value();
    c.FileSize = r.Hash().Size();
  }
  return c;
}

QString KeepDamaged(const QString& path) {
  const QFileInfo info(path);
  const QString stem = info.fileName() + QStringLiteral(".damaged-");
  const QString base = path + QStringLiteral(".damaged-") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString kept = base;
  for (int i = 2; QFileInfo::exists(kept) || QFileInfo(kept).isSymLink(); ++i)
    kept = base + u'-' + QString::number(i);
  // A second name for the same bytes costs nothing, whatever the size of the file; a file system
  // without them gets a copy.
  if (::link(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()) != 0 &&
      !QFile::copy(path, kept)) {
    QFile::remove(kept);
    return QString();
  }
  // Only the names given here count: a note the user put beside them stays.
  const QRegularExpression named(u'^' + QRegularExpression::escape(stem) +
                                 QStringLiteral("\\d{8}-\\d{6}(-\\d+)?$"));
  QDir dir = info.absoluteDir();
  QStringList all;
  for (const QString& name :
       dir.entryList({stem + u'*'}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
    if (named.match(name).hasMatch()) all << name;
  while (all.size() > kKeptDamaged) dir.remove(all.takeFirst());
  return kept;
}

Contents LoadAtStartup(const QString& path) {
  Contents c = Load(path);
  if (!c.Complete) KeepDamaged(path);
  return c;
}

namespace {

// What a record without reserved fields or positions holds in them.
const ReservedFields kNoReserved;

}  // namespace

void PutItemToFile(QByteArray& out, const clsItem& it) {
  const CompactText* texts[] = {&it.Title, &it.Artist, &it.Album,   &it.Track,
                                &it.Year,  &it.File,   &it.FileType};
  const ReservedFields* held = it.Reserved();
  const ReservedFields& reserved = held ? *held : kNoReserved;
  const CompactText* rest[] = {&it.Genre, &reserved.texts[0], &reserved.texts[1], &reserved.texts[2]};
  qsizetype room[7], restRoom[4];
  qsizetype total = kRecordFixedBytes;
  for (int i = 0; i < 7; ++i) total += 2 * (room[i] = StoredRoom(*texts[i]));
  const qsizetype fullRoom = StoredRoom(it.FullTitle);
  total += 2 * fullRoom;
  for (int i = 0; i < 4; ++i) total += 2 * (restRoom[i] = StoredRoom(*rest[i]));
  const qsizetype start = out.size();
  out.resize(start + total);
  char* d = out.data() + start;
  std::int64_t wide[] = {RoundedTime(it.Time), reserved.positions[0], reserved.positions[1]};
  std::int32_t narrow[3], high = reserved.longs[0];
  const bool anyWide = std::any_of(std::begin(wide), std::end(wide), [](std::int64_t v) {
    return v > std::numeric_limits<std::int32_t>::max();
  });
  for (int i = 0; i < 3; ++i) {
    std::int64_t& v = wide[i];
    if (anyWide) {
      v = std::clamp<std::int64_t>(v, 0, clsItem::MaxPosition);
      narrow[i] = std::int32_t(v & 0x7FFFFFFF);
    } else {
      narrow[i] = std::int32_t(std::max<std::int64_t>(v, std::numeric_limits<std::int32_t>::min()));
    }
  }
  if (anyWide) high = std::int32_t((wide[0] >> 31) | ((wide[1] >> 31) << 8) | ((wide[2] >> 31) << 16));
  d[0] = char((anyWide ? kWideNumbers : 0) | (it.Http ? 4 : 0) | (it.Cue ? 2 : 0) | (it.Tag ? 1 : 0));
  const std::int32_t longs[] = {
      narrow[0], narrow[1],         narrow[2],         it.FileSize,       it.Samples,
      high,      reserved.longs[1], reserved.longs[2], reserved.longs[3], reserved.longs[4]};
  for (int i = 0; i < 10; ++i) PutI32(d + 1 + 4 * i, longs[i]);
  const std::int16_t shorts[] = {it.BitRate,         it.Channel,         it.Rating,
                                 reserved.shorts[0], reserved.shorts[1], reserved.shorts[2],
                                 reserved.shorts[3], reserved.shorts[4]};
  for (int i = 0; i < 8; ++i) PutI16(d + 41 + 2 * i, shorts[i]);
  d += 57;
  for (int i = 0; i < 7; ++i) d = PutText(d, *texts[i], room[i]);
  d = PutText(d, it.FullTitle, fullRoom);
  for (int i = 0; i < 4; ++i) d = PutText(d, *rest[i], restRoom[i]);
  if (d != out.constData() + out.size()) out.resize(d - out.constData());  // room a non-ASCII text left
}

namespace {

// A block's head: its title, then the playing position in the full list.
void PutBlockHead(QByteArray& out, const QString& title, std::int32_t playing) {
  const qsizetype n = StoredUnits(title);
  PutU16(out, std::uint16_t(n * 2));
  const char16_t* src = reinterpret_cast<const char16_t*>(title.constData());
  for (qsizetype i = 0; i < n; ++i) PutU16(out, src[i]);
  char p[4];
  PutI32(p, playing);
  out.append(p, 4);
}

}  // namespace

void SavePlaylist(QByteArray& out, const PlaylistPage& page) {
  PutBlockHead(out, page.Title, page.List.P_Full_IndexOfPlaying());
  const int count = page.List.P_Full_Count();
  for (int i = 0; i < count; ++i)
    if (const ItemPtr item = page.List.P_Full_Item(i)) PutItemToFile(out, *item);
  out.append(char(0xFF));
}

QByteArray Serialize(const std::vector<const PlaylistPage*>& pages, int active) {
  QByteArray out;
  const size_t blocks = std::min<size_t>(pages.size(), 255);
  out.append(char(blocks));
  out.append(char(active & 0xFF));
  for (size_t i = 0; i < blocks; ++i) SavePlaylist(out, *pages[i]);
  return out;
}

Contents Snapshot(const std::vector<const PlaylistPage*>& pages, int active) {
  Contents c;
  c.Active = active;
  const size_t blocks = std::min<size_t>(pages.size(), 255);
  c.Playlists.reserve(blocks);
  for (size_t b = 0; b < blocks; ++b) {
    const PlaylistPage& page = *pages[b];
    Playlist pl;
    pl.Title = page.Title;
    pl.Playing = page.List.P_Full_IndexOfPlaying();
    const int count = page.List.P_Full_Count();
    pl.Items.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
      if (ItemPtr item = page.List.P_Full_Item(i)) pl.Items.push_back(std::move(item));
    c.Playlists.push_back(std::move(pl));
  }
  return c;
}

QByteArray Serialize(const Contents& contents, std::mutex* records) {
  // A run short enough that a record change on the window thread never waits long for it.
  constexpr size_t kRun = 512;
  QByteArray out;
  const size_t blocks = std::min<size_t>(contents.Playlists.size(), 255);
  out.append(char(blocks));
  out.append(char(contents.Active & 0xFF));
  for (size_t b = 0; b < blocks; ++b) {
    const Playlist& pl = contents.Playlists[b];
    PutBlockHead(out, pl.Title, pl.Playing);
    for (size_t first = 0; first < pl.Items.size(); first += kRun) {
      std::unique_lock<std::mutex> lock;
      if (records) lock = std::unique_lock(*records);
      const size_t last = std::min(pl.Items.size(), first + kRun);
      for (size_t i = first; i < last; ++i) PutItemToFile(out, *pl.Items[i]);
    }
    out.append(char(0xFF));
  }
  return out;
}

bool Save(const QString& path, const std::vector<const PlaylistPage*>& pages, int active, AtomicFile::Io* io,
          BackupRule backup) {
  return SaveBytes(path, Serialize(pages, active), io, backup);
}

bool SaveBytes(const QString& path, const QByteArray& bytes, AtomicFile::Io* io, BackupRule backup) {
  AtomicFile file(path, io);
  file.SetMode(AtomicFile::kDataMode);
  // A file that also has a damaged copy's name is not the good file a backup is for: the
  // backup of the save before it stays.
  struct stat st {};
  const bool linked =
      ::stat(QFile::encodeName(AtomicFile::Target(path)).constData(), &st) == 0 && st.st_nlink > 1;
  if (!linked && backup == BackupRule::Replace) file.SetBackupSuffix(kBackupSuffix);
  return file.Write(bytes);
}

void LoadPlaylist(PlaylistPage& page, const Playlist& stored) {
  page.Title = stored.Title;
  page.PopuLationStart();
  for (const ItemPtr& item : stored.Items) page.List.ArrAdd(item, -1);
  if (stored.Playing >= 0 && stored.Playing < page.List.ListCount()) page.List.PlayingByIndex(stored.Playing);
  page.PopuLationFinish();
}

}  // namespace ModDatabase
