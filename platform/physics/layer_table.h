#pragma once
// The process-wide table of layer pairs that pass through each other. It belongs to the
// process, not to a scene, so a scene load keeps it; every world re-filters its contacts
// when the table's generation moves on.

#include <array>
#include <cstddef>
#include <cstdint>

namespace physics {

class LayerTable {
 public:
  static constexpr int kLayerCount = 32;

  // Layers must lie in 0..31 (checked by the caller).
  static bool Ignored(int a, int b) { return (rows_[static_cast<size_t>(a)] >> b) & 1u; }
  static void SetIgnored(int a, int b, bool ignored);
  static void Reset();
  // Changes with every change of the table.
  static uint64_t Generation() { return generation_; }

 private:
  static inline std::array<uint32_t, kLayerCount> rows_{};  // bit b of row a: a and b pass through
  static inline uint64_t generation_ = 0;
};

}  // namespace physics
