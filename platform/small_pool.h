#pragma once
// A pool for the engine's many small allocations (behaviours, routine frames): each size
// class carves its blocks from large chunks of its own, so objects of one kind made one
// after another sit next to each other in memory and a frame's walk over them stays in
// cache. Main thread only.
// Sizes above kMaxPooledBytes go to the global allocator.

#include <cstddef>

namespace SmallPool {
inline constexpr size_t kMaxPooledBytes = 512;

void* Allocate(size_t bytes);
void Free(void* pointer, size_t bytes) noexcept;
}  // namespace SmallPool
