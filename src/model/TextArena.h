#pragma once
// Room for the text blocks of many records made at once, such as a database's songs: blocks are
// cut from large chunks one after the other, so that a text costs its bytes and no allocator's
// head or rounding. A block is freed with its place in its chunk; a chunk goes once the arena has
// moved on and every block cut from it is gone, so texts outlive the arena that made them.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

class TextArena {
 public:
  // The chunks that arenas on several threads left partly filled, for the next arena to go on
  // with, so that a task cut in many small runs wastes no chunk's tail per run.
  class Spare {
   public:
    Spare() = default;
    Spare(const Spare&) = delete;
    Spare& operator=(const Spare&) = delete;
    ~Spare();

   private:
    friend class TextArena;
    std::mutex m_mutex;
    std::vector<std::pair<void*, std::size_t>> m_chunks;  // chunk, bytes used
  };

  explicit TextArena(Spare* spare = nullptr);
  TextArena(const TextArena&) = delete;
  TextArena& operator=(const TextArena&) = delete;
  ~TextArena();

  // `bytes` at an address aligned to `align` (4 or 8), or null for a block too large for a
  // chunk, which the caller then takes from the heap. `place` gets what Free needs besides the
  // address: a number below 2^kPlaceBits.
  void* Allocate(std::size_t bytes, std::size_t align, std::uint32_t& place);
  // Frees a block that Allocate gave, on any thread.
  static void Free(void* block, std::uint32_t place) noexcept;

  static constexpr std::size_t kChunkBytes = 32 * 1024;
  static constexpr std::size_t kLargestBlock = 1024;
  static constexpr int kPlaceBits = 13;  // the block's distance from its chunk's start, in 4 bytes

 private:
  struct Chunk {
    std::atomic<std::uint32_t> live;  // blocks cut from it, plus one while the arena cuts from it
  };
  static void Drop(Chunk* c) noexcept;

  Spare* m_spare;
  Chunk* m_chunk = nullptr;
  std::size_t m_used = 0;
};
