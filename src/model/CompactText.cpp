#include "model/CompactText.h"

#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "model/TextArena.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr qsizetype kMaxPayload = 0x0FFFFFFF;

std::uint32_t Info(qsizetype bytes, std::uint32_t kind, bool ascii) {
  return std::uint32_t(bytes) | (std::uint32_t(ascii) << 29) | (kind << 30);
}

bool AllAscii(const char* p, qsizetype n) {
  unsigned char any = 0;
  for (qsizetype i = 0; i < n; ++i) any |= (unsigned char)(p[i]);
  return any < 0x80;
}

// The leading code units of `p` that are ASCII; most tags and paths are ASCII throughout.
qsizetype AsciiPrefix(const char16_t* p, qsizetype n) {
  qsizetype i = 0;
#if defined(__SSE2__)
  const __m128i high = _mm_set1_epi16(short(0xFF80)), zero = _mm_setzero_si128();
  for (; i + 8 <= n; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), zero)) != 0xFFFF) break;
  }
#endif
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

// `n` ASCII code units as bytes.
void NarrowAscii(const char16_t* p, qsizetype n, char* out) {
  qsizetype i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
  }
#endif
  for (; i < n; ++i) out[i] = char(p[i]);
}

// UTF-8 bytes of `s`; `lone` tells that a surrogate without its partner makes it unencodable.
qsizetype EncodedLength(QStringView s, bool& lone, qsizetype ascii) {
  const char16_t* p = s.utf16();
  const qsizetype n = s.size();
  qsizetype len = ascii;
  lone = false;
  for (qsizetype i = ascii; i < n; ++i) {
    const char16_t c = p[i];
    if (c < 0x80) {
      ++len;
    } else if (c < 0x800) {
      len += 2;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      if (c >= 0xDC00 || i + 1 >= n || p[i + 1] < 0xDC00 || p[i + 1] > 0xDFFF) {
        lone = true;
        return 0;
      }
      len += 4;
      ++i;
    } else {
      len += 3;
    }
  }
  return len;
}

// `s` holds no lone surrogate; its first `ascii` code units are ASCII.
char* Encode(QStringView s, char* out, qsizetype ascii) {
  const char16_t* p = s.utf16();
  const qsizetype n = s.size();
  NarrowAscii(p, ascii, out);
  auto* o = reinterpret_cast<unsigned char*>(out + ascii);
  for (qsizetype i = ascii; i < n; ++i) {
    const char32_t c = p[i];
    if (c < 0x80) {
      *o++ = (unsigned char)(c);
    } else if (c < 0x800) {
      *o++ = (unsigned char)(0xC0 | (c >> 6));
      *o++ = (unsigned char)(0x80 | (c & 0x3F));
    } else if (c >= 0xD800 && c <= 0xDBFF) {
      const char32_t u = 0x10000 + ((c - 0xD800) << 10) + (char32_t(p[++i]) - 0xDC00);
      *o++ = (unsigned char)(0xF0 | (u >> 18));
      *o++ = (unsigned char)(0x80 | ((u >> 12) & 0x3F));
      *o++ = (unsigned char)(0x80 | ((u >> 6) & 0x3F));
      *o++ = (unsigned char)(0x80 | (u & 0x3F));
    } else {
      *o++ = (unsigned char)(0xE0 | (c >> 12));
      *o++ = (unsigned char)(0x80 | ((c >> 6) & 0x3F));
      *o++ = (unsigned char)(0x80 | (c & 0x3F));
    }
  }
  return reinterpret_cast<char*>(o);
}

// The position of the last "/" in `p`, else -1; paths are scanned eight code units a step.
qsizetype LastSlash(const char16_t* p, qsizetype n) {
  qsizetype i = n;
#if defined(__SSE2__)
  const __m128i slash = _mm_set1_epi16(short(u'/'));
  for (; i >= 8; i -= 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i - 8));
    const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(v, slash)));
    if (mask != 0) return i - 8 + (31 - __builtin_clz(mask)) / 2;
  }
#endif
  while (i > 0)
    if (p[--i] == u'/') return i;
  return -1;
}

// `n` ASCII bytes as UTF-16LE at `out`: each byte, then a zero. Saving and drawing turn most
// texts back this way, sixteen characters a step where the processor allows.
void AsciiToUtf16Le(const char* p, qsizetype n, char* out) {
  qsizetype i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 16), _mm_unpackhi_epi8(v, zero));
  }
  if (i + 8 <= n) {
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi8(v, zero));
    i += 8;
  }
#endif
  for (; i < n; ++i) {
    out[2 * i] = p[i];
    out[2 * i + 1] = 0;
  }
}

// Whether `n` ASCII bytes read as the code units at `q`.
bool AsciiEquals(const char* p, const char16_t* q, qsizetype n) {
  qsizetype i = 0;
#if defined(__SSE2__)
  if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
      const __m128i wide = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i)), zero);
      const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + i));
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(wide, units)) != 0xFFFF) return false;
    }
  }
#endif
  for (; i < n; ++i)
    if (q[i] != char16_t((unsigned char)(p[i]))) return false;
  return true;
}

// The same as code units in the host's order.
void AsciiToUnits(const char* p, qsizetype n, char16_t* out) {
  if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
    AsciiToUtf16Le(p, n, reinterpret_cast<char*>(out));
  } else {
    for (qsizetype i = 0; i < n; ++i) out[i] = char16_t((unsigned char)(p[i]));
  }
}

// UTF-16 code units of well-formed UTF-8 (only this class's own bytes reach here): one for each
// byte that starts a character, two for a four-byte one.
qsizetype Units(const char* p, qsizetype n, bool ascii) {
  if (ascii) return n;
  qsizetype units = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const auto b = (unsigned char)(p[i]);
    units += ((b & 0xC0) != 0x80) + (b >= 0xF0);
  }
  return units;
}

// Calls put(char16_t) for each code unit of well-formed UTF-8; stops early when put returns false.
template <typename Put>
bool Decode(const char* bytes, qsizetype n, Put put) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  const auto* end = p + n;
  while (p < end) {
    const unsigned char b = *p;
    if (b < 0x80) {
      if (!put(char16_t(b))) return false;
      ++p;
    } else if (b < 0xE0) {
      if (!put(char16_t(((b & 0x1F) << 6) | (p[1] & 0x3F)))) return false;
      p += 2;
    } else if (b < 0xF0) {
      if (!put(char16_t(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F)))) return false;
      p += 3;
    } else {
      const char32_t u = (char32_t(b & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) |
                         (char32_t(p[2] & 0x3F) << 6) | char32_t(p[3] & 0x3F);
      if (!put(char16_t(0xD800 + ((u - 0x10000) >> 10))) || !put(char16_t(0xDC00 + ((u - 0x10000) & 0x3FF))))
        return false;
      p += 4;
    }
  }
  return true;
}

}  // namespace

// A text's UTF-8 in at most two pieces (a path's folder and the rest); none for UTF-16 texts.
struct CompactText::Pieces {
  const char* data[2] = {nullptr, nullptr};
  qsizetype size[2] = {0, 0};
  bool ascii[2] = {false, false};
  int count = 0;
};

CompactText::Kind CompactText::KindOf() const noexcept {
  return (m_v == 0 || (m_v & 1)) ? kUtf8 : HeapBlock()->KindOf();
}

CompactText::Bytes CompactText::Utf8(char (&buffer)[8]) const noexcept {
  if (m_v == 0) return {buffer, 0, true, true};
  if (m_v & 1) {
    const qsizetype n = qsizetype((m_v >> 1) & 7);
    for (qsizetype i = 0; i < n; ++i) buffer[i] = char((m_v >> (8 * (i + 1))) & 0xFF);
    return {buffer, n, true, ((m_v >> 8) & 0x0080808080808080ull) == 0};
  }
  const Block* b = HeapBlock();
  if (b->KindOf() != kUtf8) return {};
  return {b->Payload(), qsizetype(b->Size()), true, b->Ascii()};
}

// The handle is copied out, since a block keeps no more than four-byte alignment.
struct CompactText::Borrowed {
  explicit Borrowed(const Block* path) noexcept { std::memcpy(&text.m_v, path->Payload(), sizeof text.m_v); }
  Borrowed(const Borrowed&) = delete;
  Borrowed& operator=(const Borrowed&) = delete;
  ~Borrowed() { text.m_v = 0; }
  CompactText text;
};

void CompactText::Release(std::uint64_t v) noexcept {
  Block* b = reinterpret_cast<Block*>(static_cast<std::uintptr_t>(v));
  // The only holder frees without a locked instruction: nobody else can take a reference to it.
  if (b->ref.load(std::memory_order_acquire) != 1 && b->ref.fetch_sub(1, std::memory_order_acq_rel) != 1)
    return;
  if (b->KindOf() == kPath) {
    std::uint64_t folder;
    std::memcpy(&folder, b->Payload(), sizeof folder);
    Unref(folder);
  }
  if (b->InArena())
    TextArena::Free(b, b->ArenaPlace());
  else
    ::operator delete(static_cast<void*>(b));
}

CompactText::Block* CompactText::NewBlock(std::size_t payload, TextArena* arena, std::size_t align) {
  static_assert(TextArena::kLargestBlock < (1u << 11) && TextArena::kPlaceBits <= 17);
  std::uint32_t place = 0;
  void* memory = arena ? arena->Allocate(sizeof(Block) + payload, align, place) : nullptr;
  const bool inArena = memory != nullptr;
  if (!memory) memory = ::operator new(sizeof(Block) + payload);
  auto* b = static_cast<Block*>(memory);
  new (&b->ref) std::atomic<std::uint32_t>(1);
  b->info = inArena ? (1u << 28) | (place << 11) : 0;
  return b;
}

std::uint64_t CompactText::MakeUtf8(const char* p, qsizetype n, TextArena* arena) {
  if (n == 0) return 0;
  if (n <= 7) {
    std::uint64_t v = 1 | (std::uint64_t(n) << 1);
    for (qsizetype i = 0; i < n; ++i) v |= std::uint64_t((unsigned char)(p[i])) << (8 * (i + 1));
    return v;
  }
  Block* b = NewBlock(size_t(n), arena, alignof(Block));
  b->info |= Info(n, kUtf8, AllAscii(p, n));
  std::memcpy(b->Payload(), p, size_t(n));
  return reinterpret_cast<std::uintptr_t>(b);
}

std::uint64_t CompactText::Make(QStringView s, TextArena* arena) {
  if (s.isEmpty()) return 0;
  const char16_t* p = s.utf16();
  const qsizetype n = s.size();
  const qsizetype ascii = AsciiPrefix(p, n);
  if (ascii == n && n <= kMaxPayload) {
    // Most texts are ASCII throughout: one scan, and the bytes are the code units narrowed.
    if (n <= 7) {
      std::uint64_t v = 1 | (std::uint64_t(n) << 1);
      for (qsizetype i = 0; i < n; ++i) v |= std::uint64_t(p[i]) << (8 * (i + 1));
      return v;
    }
    Block* b = NewBlock(size_t(n), arena, alignof(Block));
    b->info |= Info(n, kUtf8, true);
    NarrowAscii(p, n, b->Payload());
    return reinterpret_cast<std::uintptr_t>(b);
  }
  bool lone = false;
  const qsizetype len = EncodedLength(s, lone, ascii);
  if (lone || len > kMaxPayload) {
    // Kept as the code units themselves: UTF-8 has no form for a lone surrogate.
    const qsizetype bytes = std::min<qsizetype>(s.size() * 2, kMaxPayload & ~qsizetype(1));
    Block* b = NewBlock(size_t(bytes), arena, alignof(Block));
    b->info |= Info(bytes, kUtf16, false);
    std::memcpy(b->Payload(), s.utf16(), size_t(bytes));
    return reinterpret_cast<std::uintptr_t>(b);
  }
  if (len <= 7) {
    char buffer[8];
    Encode(s, buffer, ascii);
    return MakeUtf8(buffer, len);
  }
  Block* b = NewBlock(size_t(len), arena, alignof(Block));
  b->info |= Info(len, kUtf8, len == s.size());  // each character past ASCII takes two bytes or more
  Encode(s, b->Payload(), ascii);
  return reinterpret_cast<std::uintptr_t>(b);
}

CompactText CompactText::Like(QStringView s, const CompactText& like) {
  // MatchAt gives the whole of `s` only when `like` is exactly as long.
  if (!like.isEmpty() && like.MatchAt(s, 0) == s.size()) return like;
  return CompactText(s);
}

CompactText CompactText::PathLike(QStringView path, const CompactText& like, TextArena* arena) {
  const qsizetype slash = LastSlash(path.utf16(), path.size());
  if (slash < 1) return Like(path, like);
  const QStringView folderText = path.left(slash + 1), tail = path.mid(slash + 1);
  const qsizetype tailAscii = AsciiPrefix(tail.utf16(), tail.size());
  bool lone = false;
  const qsizetype tailBytes = tailAscii == tail.size() ? tailAscii : EncodedLength(tail, lone, tailAscii);
  if (lone || tailBytes > kMaxPayload / 2 || folderText.size() > kMaxPayload / 8) return CompactText(path);
  CompactText folder;
  if (like.KindOf() == kPath) {
    const Borrowed likeFolder(like.HeapBlock());
    if (likeFolder.text.MatchAt(folderText, 0) == folderText.size()) folder = likeFolder.text;
  }
  if (folder.isEmpty()) {
    folder = CompactText(std::uint64_t(Make(folderText, arena)));
    if (folder.KindOf() != kUtf8) return CompactText(path);
  }
  Block* b = NewBlock(sizeof(std::uint64_t) + size_t(tailBytes), arena, alignof(Block));
  char* bytes = b->Payload() + sizeof(std::uint64_t);
  Encode(tail, bytes, tailAscii);
  b->info |= Info(qsizetype(sizeof(std::uint64_t)) + tailBytes, kPath, tailBytes == tail.size());
  Ref(folder.m_v);
  std::memcpy(b->Payload(), &folder.m_v, sizeof folder.m_v);
  return CompactText(reinterpret_cast<std::uintptr_t>(b));
}

bool CompactText::FolderAndName(CompactText& folder, const char*& name, qsizetype& nameBytes) const {
  if (KindOf() != kPath) return false;
  const Block* b = HeapBlock();
  const Borrowed held(b);
  folder = held.text;  // a reference of its own
  name = b->Payload() + sizeof(std::uint64_t);
  nameBytes = qsizetype(b->Size()) - qsizetype(sizeof(std::uint64_t));
  return true;
}

void CompactText::GetPieces(Pieces& out, char (&buffer)[8]) const noexcept {
  out.count = 0;
  if (KindOf() == kPath) {
    const Block* b = HeapBlock();
    const Borrowed folder(b);
    const Bytes f = folder.text.Utf8(buffer);
    out.data[0] = f.data;
    out.size[0] = f.size;
    out.ascii[0] = f.ascii;
    out.data[1] = b->Payload() + sizeof(std::uint64_t);
    out.size[1] = qsizetype(b->Size()) - qsizetype(sizeof(std::uint64_t));
    out.ascii[1] = b->Ascii();
    out.count = 2;
    return;
  }
  const Bytes u = Utf8(buffer);
  if (!u.ok) return;
  out.data[0] = u.data;
  out.size[0] = u.size;
  out.ascii[0] = u.ascii;
  out.count = 1;
}

qsizetype CompactText::size() const {
  if (m_v == 0) return 0;
  if (m_v & 1) {
    if (((m_v >> 8) & 0x0080808080808080ull) == 0) return qsizetype((m_v >> 1) & 7);
  } else if (const Block* b = HeapBlock(); b->KindOf() == kUtf8 && b->Ascii()) {
    return qsizetype(b->Size());
  }
  if (KindOf() == kUtf16) return qsizetype(HeapBlock()->Size() / 2);
  char buffer[8];
  Pieces p;
  GetPieces(p, buffer);
  qsizetype n = 0;
  for (int i = 0; i < p.count; ++i) n += Units(p.data[i], p.size[i], p.ascii[i]);
  return n;
}

qsizetype CompactText::BlockSizeAtMost() const noexcept {
  const Block* b = HeapBlock();
  switch (b->KindOf()) {
    case kUtf16:
      return qsizetype(b->Size() / 2);
    case kPath:
      return Borrowed(b).text.SizeAtMost() + qsizetype(b->Size()) - qsizetype(sizeof(std::uint64_t));
    default:
      return qsizetype(b->Size());
  }
}

QString CompactText::toString() const {
  if (m_v == 0) return QString();
  if (KindOf() == kUtf16) {
    const Block* b = HeapBlock();
    return QString(reinterpret_cast<const QChar*>(b->Payload()), qsizetype(b->Size() / 2));
  }
  char buffer[8];
  Pieces p;
  GetPieces(p, buffer);
  qsizetype n = 0;
  for (int i = 0; i < p.count; ++i) n += Units(p.data[i], p.size[i], p.ascii[i]);
  QString s(n, Qt::Uninitialized);
  char16_t* d = reinterpret_cast<char16_t*>(s.data());
  for (int i = 0; i < p.count; ++i) {
    if (p.ascii[i]) {
      AsciiToUnits(p.data[i], p.size[i], d);
      d += p.size[i];
      continue;
    }
    Decode(p.data[i], p.size[i], [&d](char16_t c) {
      *d++ = c;
      return true;
    });
  }
  return s;
}

QByteArray CompactText::toUtf8() const {
  if (KindOf() == kUtf16) return toString().toUtf8();
  char buffer[8];
  Pieces p;
  GetPieces(p, buffer);
  QByteArray out;
  for (int i = 0; i < p.count; ++i) out.append(p.data[i], p.size[i]);
  return out;
}

std::string CompactText::toStdString() const {
  if (KindOf() == kUtf16) return toString().toStdString();
  const QByteArray bytes = toUtf8();
  return std::string(bytes.constData(), size_t(bytes.size()));
}

qsizetype CompactText::WriteUtf16Le(char* out, qsizetype units) const {
  if (m_v == 0 || units <= 0) return 0;
  // The usual texts, ASCII inline or in a block, go without taking them to pieces.
  if (m_v & 1) {
    if (((m_v >> 8) & 0x0080808080808080ull) == 0) {
      const qsizetype n = std::min(units, qsizetype((m_v >> 1) & 7));
      if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        // Each byte spread to a code unit, then stored in as few steps as the length allows.
        auto spread = [](std::uint64_t y) {
          return (y & 0xFF) | ((y & 0xFF00) << 8) | ((y & 0xFF0000) << 16) | ((y & 0xFF000000) << 24);
        };
        std::uint64_t part = spread((m_v >> 8) & 0xFFFFFFFF), high = spread(m_v >> 40);
        char* o = out;
        qsizetype rest = n;
        if (rest >= 4) {
          std::memcpy(o, &part, 8);
          o += 8;
          rest -= 4;
          part = high;
        }
        if (rest & 2) {
          const auto two = std::uint32_t(part);
          std::memcpy(o, &two, 4);
          o += 4;
          part >>= 32;
        }
        if (rest & 1) {
          const auto one = std::uint16_t(part);
          std::memcpy(o, &one, 2);
        }
        return n;
      }
      for (qsizetype i = 0; i < n; ++i) {
        out[2 * i] = char((m_v >> (8 * (i + 1))) & 0xFF);
        out[2 * i + 1] = 0;
      }
      return n;
    }
  } else {
    const Block* b = HeapBlock();
    if (b->KindOf() == kUtf8 && b->Ascii()) {
      const qsizetype n = std::min(units, qsizetype(b->Size()));
      AsciiToUtf16Le(b->Payload(), n, out);
      return n;
    }
  }
  return WriteUtf16LeAny(out, units);
}

// Kept apart from the usual texts' path so that theirs stays a short call.
qsizetype CompactText::WriteUtf16LeAny(char* out, qsizetype units) const {
  const qsizetype wanted = units;
  auto put = [&out, &units](char16_t c) {
    if (units <= 0) return false;
    out[0] = char(c & 0xFF);
    out[1] = char(c >> 8);
    out += 2;
    --units;
    return true;
  };
  if (KindOf() == kUtf16) {
    const Block* b = HeapBlock();
    const qsizetype n = qsizetype(b->Size() / 2);
    for (qsizetype i = 0; i < n; ++i) {
      char16_t c;
      std::memcpy(&c, b->Payload() + 2 * i, sizeof c);
      if (!put(c)) break;
    }
    return wanted - units;
  }
  char buffer[8];
  Pieces p;
  GetPieces(p, buffer);
  for (int i = 0; i < p.count && units > 0; ++i) {
    if (p.ascii[i]) {
      const qsizetype n = std::min(units, p.size[i]);
      AsciiToUtf16Le(p.data[i], n, out);
      out += 2 * n;
      units -= n;
      continue;
    }
    if (!Decode(p.data[i], p.size[i], put)) break;
  }
  return wanted - units;
}

qsizetype CompactText::MatchAt(QStringView s, qsizetype at) const {
  const char16_t* q = s.utf16() + at;
  const qsizetype left = s.size() - at;
  if (left < 0) return -1;
  if (m_v == 0) return 0;
  // The usual texts, ASCII inline or in a block, are matched without taking them to pieces.
  if (m_v & 1) {
    if (((m_v >> 8) & 0x0080808080808080ull) == 0) {
      const qsizetype n = qsizetype((m_v >> 1) & 7);
      if (n > left) return -1;
      for (qsizetype i = 0; i < n; ++i)
        if (q[i] != char16_t((m_v >> (8 * (i + 1))) & 0xFF)) return -1;
      return n;
    }
  } else if (const Block* b = HeapBlock(); b->KindOf() == kUtf8 && b->Ascii()) {
    const qsizetype n = qsizetype(b->Size());
    if (n > left) return -1;
    return AsciiEquals(b->Payload(), q, n) ? n : -1;
  }
  return MatchAtAny(s, at);
}

qsizetype CompactText::MatchAtAny(QStringView s, qsizetype at) const {
  const char16_t* q = s.utf16() + at;
  const qsizetype left = s.size() - at;
  if (KindOf() == kUtf16) {
    const Block* b = HeapBlock();
    const qsizetype n = qsizetype(b->Size() / 2);
    if (n > left || std::memcmp(b->Payload(), q, size_t(n) * 2) != 0) return -1;
    return n;
  }
  char buffer[8];
  Pieces p;
  GetPieces(p, buffer);
  qsizetype k = 0;
  auto same = [&](char16_t c) {
    if (k >= left || q[k] != c) return false;
    ++k;
    return true;
  };
  for (int i = 0; i < p.count; ++i) {
    if (p.ascii[i]) {
      const qsizetype n = p.size[i];
      if (n > left - k) return -1;
      const auto* b = reinterpret_cast<const unsigned char*>(p.data[i]);
      for (qsizetype j = 0; j < n; ++j)
        if (q[k + j] != b[j]) return -1;
      k += n;
      continue;
    }
    if (!Decode(p.data[i], p.size[i], same)) return -1;
  }
  return k;
}

bool CompactText::Equal(const CompactText& a, const CompactText& b) {
  if (a.m_v == b.m_v) return true;
  if (a.m_v == 0 || b.m_v == 0) return false;
  char ba[8], bb[8];
  const Bytes x = a.Utf8(ba), y = b.Utf8(bb);
  // Without a path on either side, equal texts have equal bytes: one UTF-8 form for each text,
  // and UTF-16 only for texts that UTF-8 cannot hold.
  if (x.ok && y.ok) return x.size == y.size && std::memcmp(x.data, y.data, size_t(x.size)) == 0;
  const Kind ka = a.KindOf(), kb = b.KindOf();
  if (ka != kPath && kb != kPath) {
    if (ka != kUtf16 || kb != kUtf16) return false;
    const Block *p = a.HeapBlock(), *q = b.HeapBlock();
    return p->Size() == q->Size() && std::memcmp(p->Payload(), q->Payload(), p->Size()) == 0;
  }
  return a.toString() == b.toString();
}

bool CompactText::EqualTo(const CompactText& a, QStringView b) {
  if (a.m_v == 0) return b.isEmpty();
  return a.MatchAt(b, 0) == b.size();
}

int CompactText::CompareAny(const CompactText& a, const CompactText& b) {
  if (a.m_v == b.m_v) return 0;
  char ba[8], bb[8];
  const Bytes x = a.Utf8(ba), y = b.Utf8(bb);
  if (!x.ok || !y.ok) return a.toString().compare(b.toString());
  return CompareUtf8(x.data, x.size, y.data, y.size);
}
