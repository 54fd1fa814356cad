#include "platform/small_pool.h"

#include <array>
#include <memory>
#include <new>
#include <vector>

namespace {

// Size classes step by 8 bytes. A block of class size s starts at a multiple of s from a
// cache-line-aligned chunk, so it is aligned to the largest power of two dividing s (at
// most 64); a type's size is a multiple of its alignment, so every type gets what it needs
// (a 16-aligned type has a size that is a multiple of 16).
constexpr size_t kGranule = 8;
constexpr size_t kClassCount = SmallPool::kMaxPooledBytes / kGranule;
constexpr size_t kChunkBytes = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

constexpr std::align_val_t kChunkAlignment{64};  // a cache line

struct ChunkDeleter {
  void operator()(std::byte* chunk) const { ::operator delete(chunk, kChunkAlignment); }
};

// Each size class carves its own chunks, so blocks of one kind (behaviours, routine
// frames) lie next to each other rather than interleaved with the other kinds.
struct SizeClass {
  FreeBlock* freeList = nullptr;
  std::byte* cursor = nullptr;
  size_t remaining = 0;
};

struct Pools {
  std::array<SizeClass, kClassCount> classes{};
  std::vector<std::unique_ptr<std::byte, ChunkDeleter>> chunks;

  void* Carve(SizeClass& c, size_t bytes) {
    if (c.remaining < bytes) {
      chunks.emplace_back(static_cast<std::byte*>(::operator new(kChunkBytes, kChunkAlignment)));
      c.cursor = chunks.back().get();
      c.remaining = kChunkBytes;
    }
    void* block = c.cursor;
    c.cursor += bytes;
    c.remaining -= bytes;
    return block;
  }
};

Pools& State() {
  static Pools* pools = new Pools();  // never destroyed: frames may be freed during static teardown
  return *pools;
}

size_t ClassOf(size_t bytes) { return (bytes + kGranule - 1) / kGranule - 1; }

}  // namespace

// Under AddressSanitizer every block goes to the global allocator, so use after free
// and leaks stay visible.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kPooling = false;
#else
constexpr bool kPooling = true;
#endif

void* SmallPool::Allocate(size_t bytes) {
  if (bytes == 0) bytes = 1;
  if (!kPooling || bytes > kMaxPooledBytes) return ::operator new(bytes);
  const size_t cls = ClassOf(bytes);
  Pools& pools = State();
  SizeClass& c = pools.classes[cls];
  if (FreeBlock* block = c.freeList) {
    c.freeList = block->next;
    return block;
  }
  return pools.Carve(c, (cls + 1) * kGranule);
}

void SmallPool::Free(void* pointer, size_t bytes) noexcept {
  if (!pointer) return;
  if (bytes == 0) bytes = 1;
  if (!kPooling || bytes > kMaxPooledBytes) {
    ::operator delete(pointer);
    return;
  }
  SizeClass& c = State().classes[ClassOf(bytes)];
  auto* block = static_cast<FreeBlock*>(pointer);
  block->next = c.freeList;
  c.freeList = block;
}
