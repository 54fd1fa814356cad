#include "platform/small_pool.h"

#include <array>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr size_t kGranule = 16;
constexpr size_t kClassCount = SmallPool::kMaxPooledBytes / kGranule;
constexpr size_t kChunkBytes = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

struct Pools {
  std::array<FreeBlock*, kClassCount> freeLists{};
  std::vector<std::unique_ptr<std::byte[]>> chunks;
  std::byte* cursor = nullptr;
  size_t remaining = 0;

  void* Carve(size_t bytes) {
    if (remaining < bytes) {
      chunks.push_back(std::make_unique<std::byte[]>(kChunkBytes));
      cursor = chunks.back().get();
      remaining = kChunkBytes;
    }
    void* block = cursor;
    cursor += bytes;
    remaining -= bytes;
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
  if (FreeBlock* block = pools.freeLists[cls]) {
    pools.freeLists[cls] = block->next;
    return block;
  }
  return pools.Carve((cls + 1) * kGranule);
}

void SmallPool::Free(void* pointer, size_t bytes) noexcept {
  if (!pointer) return;
  if (bytes == 0) bytes = 1;
  if (!kPooling || bytes > kMaxPooledBytes) {
    ::operator delete(pointer);
    return;
  }
  const size_t cls = ClassOf(bytes);
  auto* block = static_cast<FreeBlock*>(pointer);
  block->next = State().freeLists[cls];
  State().freeLists[cls] = block;
}
