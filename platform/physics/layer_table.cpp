/*
 * Keeps the pair table symmetric: both rows change together, so a lookup agrees in either order.
 * Setting a pair to its present state leaves the generation alone.
 */
#include "platform/physics/layer_table.h"

namespace physics {

void LayerTable::SetIgnored(int a, int b, bool ignored) {
  const uint32_t bitB = 1u << b;
  const uint32_t bitA = 1u << a;
  auto& rowA = rows_[static_cast<size_t>(a)];
  auto& rowB = rows_[static_cast<size_t>(b)];
  const uint32_t newA = ignored ? (rowA | bitB) : (rowA & ~bitB);
  const uint32_t newB = ignored ? (rowB | bitA) : (rowB & ~bitA);
  if (newA == rowA && newB == rowB) return;
  rowA = newA;
  rowB = newB;
  ++generation_;
}

void LayerTable::Reset() {
  rows_.fill(0);
  ++generation_;
}

}  // namespace physics
