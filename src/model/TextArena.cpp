#include "model/TextArena.h"

#include <new>

TextArena::Spare::~Spare() {
  for (const auto& [chunk, used] : m_chunks) Drop(static_cast<Chunk*>(chunk));
}

TextArena::TextArena(Spare* spare) : m_spare(spare) {
  if (!spare) return;
  std::lock_guard lock(spare->m_mutex);
  if (spare->m_chunks.empty()) return;
  m_chunk = static_cast<Chunk*>(spare->m_chunks.back().first);
  m_used = spare->m_chunks.back().second;
  spare->m_chunks.pop_back();
}

TextArena::~TextArena() {
  if (!m_chunk) return;
  if (m_spare && kChunkBytes - m_used > kLargestBlock) {
    std::lock_guard lock(m_spare->m_mutex);
    m_spare->m_chunks.emplace_back(m_chunk, m_used);
    return;
  }
  Drop(m_chunk);
}

void* TextArena::Allocate(std::size_t bytes, std::size_t align, std::uint32_t& place) {
  static_assert(kChunkBytes / 4 <= (std::size_t(1) << kPlaceBits));
  if (bytes > kLargestBlock) return nullptr;
  std::size_t at = (m_used + align - 1) & ~(align - 1);
  if (!m_chunk || at + bytes > kChunkBytes) {
    Chunk* next = new (::operator new(kChunkBytes)) Chunk{1};
    if (m_chunk) Drop(m_chunk);
    m_chunk = next;
    at = (sizeof(Chunk) + align - 1) & ~(align - 1);
  }
  m_used = at + bytes;
  m_chunk->live.fetch_add(1, std::memory_order_relaxed);
  place = std::uint32_t(at / 4);
  return reinterpret_cast<char*>(m_chunk) + at;
}

void TextArena::Free(void* block, std::uint32_t place) noexcept {
  Drop(reinterpret_cast<Chunk*>(static_cast<char*>(block) - std::size_t(place) * 4));
}

void TextArena::Drop(Chunk* c) noexcept {
  if (c->live.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  c->~Chunk();
  ::operator delete(static_cast<void*>(c));
}
