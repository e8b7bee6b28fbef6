#pragma once
// A song record's text in eight bytes: up to seven bytes of UTF-8 inline, or a handle to one
// immutable shared block. A copy shares the block, so the songs of an album can hold one artist.
// Texts are UTF-8 except those with a lone surrogate, which stay UTF-16 so that every QString the
// database can hold comes back unchanged. A path may share its folder with the other songs of
// that folder. Converts to and from QString like the QString fields it replaces.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

class TextArena;

class CompactText {
 public:
  CompactText() noexcept = default;
  CompactText(const QString& s) : m_v(Make(QStringView(s))) {}             // NOLINT: converts like a QString
  CompactText(QStringView s) : m_v(Make(s)) {}                             // NOLINT
  CompactText(const char* utf8) : CompactText(QString::fromUtf8(utf8)) {}  // NOLINT
  // The same text with its block, when it needs one, cut from `arena`.
  CompactText(QStringView s, TextArena& arena) : m_v(Make(s, &arena)) {}
  CompactText(const CompactText& o) noexcept : m_v(o.m_v) { Ref(m_v); }
  CompactText(CompactText&& o) noexcept : m_v(o.m_v) { o.m_v = 0; }
  ~CompactText() { Unref(m_v); }
  CompactText& operator=(const CompactText& o) noexcept {
    Ref(o.m_v);
    Unref(m_v);
    m_v = o.m_v;
    return *this;
  }
  CompactText& operator=(CompactText&& o) noexcept {
    if (this != &o) {
      Unref(m_v);
      m_v = o.m_v;
      o.m_v = 0;
    }
    return *this;
  }
  CompactText& operator=(const QString& s) { return *this = CompactText(s); }
  CompactText& operator=(const char* s) { return *this = CompactText(s); }

  // `path` with its folder (the text up to the last "/") held by `like` when that names the
  // same folder, so that the songs of one folder keep the folder once; new blocks from `arena`
  // when one is given.
  static CompactText PathLike(QStringView path, const CompactText& like, TextArena* arena = nullptr);
  // The same text as `like` shares its block.
  static CompactText Like(QStringView s, const CompactText& like);
  // A path made by PathLike with a folder: the folder (shared, so the same handle for the songs
  // of one folder) and the UTF-8 of the rest, which lasts while this text does. False for any
  // other text, whose pieces are then left alone.
  bool FolderAndName(CompactText& folder, const char*& name, qsizetype& nameBytes) const;

  operator QString() const { return toString(); }  // NOLINT: read like the QString fields
  QString toString() const;
  QByteArray toUtf8() const;
  std::string toStdString() const;

  bool isEmpty() const noexcept { return m_v == 0; }
  qsizetype size() const;  // in UTF-16 code units, as QString counts
  qsizetype length() const { return size(); }
  // At least size(), found without decoding: UTF-8 never takes fewer bytes than UTF-16 units.
  qsizetype SizeAtMost() const noexcept {
    if (m_v & 1) return qsizetype((m_v >> 1) & 7);
    return m_v == 0 ? 0 : BlockSizeAtMost();
  }
  bool startsWith(const QString& s, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
    return toString().startsWith(s, cs);
  }
  QString mid(qsizetype position, qsizetype n = -1) const { return toString().mid(position, n); }
  CompactText& append(const QString& s) { return *this = toString() + s; }
  CompactText& append(QChar c) { return *this = toString() + c; }

  // Same handle: the same text (a changed text always gets a new handle while the old one is
  // held). The converse does not hold.
  bool SameHandle(const CompactText& o) const noexcept { return m_v == o.m_v; }
  // Equal for texts with the same handle, for keeping what was worked out from a text by its
  // handle while the text is held.
  std::uint64_t Handle() const noexcept { return m_v; }

  // Orders as QString's operator< does: by UTF-16 code unit.
  static int Compare(const CompactText& a, const CompactText& b) {
    // Sorts compare two distinct UTF-8 titles or artists most of the time: kept inline.
    const std::uint64_t x = a.m_v, y = b.m_v;
    if (x != y && x != 0 && y != 0 && ((x | y) & 1) == 0) {
      const Block* p = reinterpret_cast<const Block*>(static_cast<std::uintptr_t>(x));
      const Block* q = reinterpret_cast<const Block*>(static_cast<std::uintptr_t>(y));
      if (((p->info | q->info) >> 30) == kUtf8)
        return CompareUtf8(p->Payload(), p->Size(), q->Payload(), q->Size());
    }
    return CompareAny(a, b);
  }

  friend bool operator==(const CompactText& a, const CompactText& b) { return Equal(a, b); }
  friend bool operator==(const CompactText& a, const QString& b) { return EqualTo(a, QStringView(b)); }
  friend bool operator==(const CompactText& a, const char* b) { return a.toString() == QString::fromUtf8(b); }
  friend bool operator==(const CompactText& a, QLatin1StringView b) { return a.toString() == b; }
  friend bool operator<(const CompactText& a, const CompactText& b) { return Compare(a, b) < 0; }
  friend bool operator>(const CompactText& a, const CompactText& b) { return Compare(a, b) > 0; }

  // The code units of this text when `s` goes on with it from position `at`, else -1; for
  // matching a text made of parts.
  qsizetype MatchAt(QStringView s, qsizetype at) const;

  // The text as UTF-16 little-endian bytes at `out`, cut after `units` code units; the
  // database's form, written without a QString in between. Gives the code units written: the
  // lesser of `units` and size().
  qsizetype WriteUtf16Le(char* out, qsizetype units) const;

 private:
  friend class FullTitleText;
  enum Kind : std::uint32_t { kUtf8 = 0, kUtf16 = 1, kPath = 2 };
  struct Block {
    std::atomic<std::uint32_t> ref;
    // Payload bytes in bits 0-27, bit 28 set when cut from a TextArena, bit 29 when all ASCII,
    // the kind above. A block from an arena is small: its bytes take bits 0-10, its place in
    // the arena's chunk bits 11-27.
    std::uint32_t info;
    // kUtf8: the bytes; kUtf16: the code units; kPath: the folder's handle, then the rest as UTF-8.
    char* Payload() { return reinterpret_cast<char*>(this + 1); }
    const char* Payload() const { return reinterpret_cast<const char*>(this + 1); }
    std::uint32_t Size() const { return info & ((info & (1u << 28)) ? 0x7FFu : 0x0FFFFFFFu); }
    bool InArena() const { return (info >> 28) & 1; }
    std::uint32_t ArenaPlace() const { return (info >> 11) & 0x1FFFFu; }
    bool Ascii() const { return (info >> 29) & 1; }
    Kind KindOf() const { return Kind(info >> 30); }
  };
  struct Pieces;
  struct Bytes {  // the UTF-8 of an inline or UTF-8 text; null for the other kinds
    const char* data = nullptr;
    qsizetype size = 0;
    bool ok = false;
    bool ascii = false;
  };

  explicit CompactText(std::uint64_t v) noexcept : m_v(v) {}
  // The folder of a path block, read without a reference of its own (the path holds one).
  struct Borrowed;
  static std::uint64_t Make(QStringView s, TextArena* arena = nullptr);
  // A block with room for `payload` bytes and one reference, its info holding only where it
  // came from.
  static Block* NewBlock(std::size_t payload, TextArena* arena, std::size_t align);
  qsizetype BlockSizeAtMost() const noexcept;
  static std::uint64_t MakeUtf8(const char* p, qsizetype n, TextArena* arena = nullptr);
  // Inline and empty texts own nothing: the check stays inline, so records copy and go cheaply.
  static void Ref(std::uint64_t v) noexcept {
    if (v != 0 && (v & 1) == 0)
      reinterpret_cast<Block*>(static_cast<std::uintptr_t>(v))->ref.fetch_add(1, std::memory_order_relaxed);
  }
  static void Unref(std::uint64_t v) noexcept {
    if (v != 0 && (v & 1) == 0) Release(v);
  }
  static void Release(std::uint64_t v) noexcept;
  static bool Equal(const CompactText& a, const CompactText& b);
  static int CompareAny(const CompactText& a, const CompactText& b);
  static int CompareUtf8(const char* x, qsizetype xn, const char* y, qsizetype yn) noexcept {
    const qsizetype n = xn < yn ? xn : yn;
    const auto* p = reinterpret_cast<const unsigned char*>(x);
    const auto* q = reinterpret_cast<const unsigned char*>(y);
    qsizetype i = 0;
    while (i < n && p[i] == q[i]) ++i;
    if (i == n) return xn < yn ? -1 : (xn > yn ? 1 : 0);
    int c = p[i], d = q[i];
    // Byte order is code point order; UTF-16 puts U+10000 and above (lead bytes F0-F4) before
    // U+E000-U+FFFF (EE, EF). Elsewhere the first differing bytes order the texts alike.
    if (c >= 0xEE && d >= 0xEE) {
      if (c >= 0xF0) c -= 0x10;
      if (d >= 0xF0) d -= 0x10;
    }
    return c < d ? -1 : 1;
  }
  static bool EqualTo(const CompactText& a, QStringView b);
  Bytes Utf8(char (&buffer)[8]) const noexcept;
  void GetPieces(Pieces& out, char (&buffer)[8]) const noexcept;
  Kind KindOf() const noexcept;
  const Block* HeapBlock() const noexcept {
    return reinterpret_cast<const Block*>(static_cast<std::uintptr_t>(m_v));
  }
  qsizetype WriteUtf16LeAny(char* out, qsizetype units) const;
  qsizetype MatchAtAny(QStringView s, qsizetype at) const;

  std::uint64_t m_v = 0;  // 0 empty; low bit 1: inline, length in bits 1-3, bytes above; else Block*
};
