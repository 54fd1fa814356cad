// Saturating arithmetic on the store's integers: results past a bound stay at the bound.
#include "util/saturating.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Compares saturating sums, differences, products and float conversions with their expected
// results, at and around both ends of the 32-bit range.
constexpr int32_t kMax = Saturating::kMax, kMin = Saturating::kMin;

TEST(SaturatingTest, SumsDifferencesAndProductsStopAtTheBounds) {
  struct Case {
    int32_t got, want;
  };
  // The negative bound lies one further from zero than the positive one, so 0 - kMin and kMin * -1
  // do not fit and must stop at kMax.
  for (const Case& c : {Case{Saturating::Add(kMax - 1, 2), kMax}, Case{Saturating::Add(kMin, -1), kMin},
                        Case{Saturating::Add(-5, 7), 2}, Case{Saturating::Sub(kMin + 1, 2), kMin},
                        Case{Saturating::Sub(kMax, kMin), kMax}, Case{Saturating::Sub(0, kMin), kMax},
                        Case{Saturating::Mul(2, kMax), kMax}, Case{Saturating::Mul(-2, kMax), kMin},
                        Case{Saturating::Mul(kMin, -1), kMax}, Case{Saturating::Mul(400, -1000), -400000}})
    EXPECT_EQ(c.got, c.want);
}

TEST(SaturatingTest, FloatsTruncateTowardsZeroAndStopAtTheBounds) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float value;
    int32_t want;
  };
  // 2147483648.0f is one past kMax, which a float cannot hold exactly, so it must already
  // saturate. NaN has no nearest bound and gives 0.
  for (const Case& c : {Case{1.9f, 1}, Case{-1.9f, -1}, Case{3e9f, kMax}, Case{-3e9f, kMin}, Case{2147483648.0f, kMax},
                        Case{inf, kMax}, Case{-inf, kMin}, Case{std::nanf(""), 0}}) {
    // The cases share one expectation, so the trace names the value that failed.
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Saturating::FromFloat(c.value), c.want);
  }
}

}  // namespace
