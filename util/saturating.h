#pragma once
// Saturating arithmetic on the store's 32-bit integers, for every cash sum (pop rewards,
// wave bonuses, prices, purchases, the cash a run earned) and the level counts: a result
// past a bound stays at that bound instead of overflowing, so no saved value, however
// large or small, can wrap cash round to the other end or make a purchase pay the player.
// Stateless; shared by the model and the shops.

#include <cmath>
#include <cstdint>
#include <limits>

class Saturating {
 public:
  static constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  static constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

  static constexpr int32_t Narrow(int64_t value) {
    return value > kMax ? kMax : value < kMin ? kMin : static_cast<int32_t>(value);
  }
  static constexpr int32_t Add(int32_t a, int32_t b) { return Narrow(int64_t{a} + b); }
  static constexpr int32_t Sub(int32_t a, int32_t b) { return Narrow(int64_t{a} - b); }
  static constexpr int32_t Mul(int32_t a, int32_t b) { return Narrow(int64_t{a} * b); }
  // Truncated towards zero; NaN counts as 0.
  static int32_t FromFloat(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return kMax;
    if (value <= -2147483648.0f) return kMin;
    return static_cast<int32_t>(value);
  }
};
