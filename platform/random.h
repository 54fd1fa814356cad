#pragma once
// The process-wide random source. Seedable for reproducible runs, and scriptable so that
// tests can decide exactly what the next draws return.

#include <cstdint>
#include <deque>
#include <vector>

class Random {
 public:
  // An integer in [a, b): never b. Returns a when b <= a.
  static int Int(int a, int b);
  // A float in [a, b]: both ends can come up.
  static float Float(float a, float b);
  // A float in [0, 1].
  static float Value() { return Float(0.0f, 1.0f); }

  static void Seed(uint32_t seed);
  // Queues values that the next Int / Float calls return as they are, in order, before
  // the generator is drawn again. Tests use this to script outcomes.
  static void ScriptInts(std::vector<int> values);
  static void ScriptFloats(std::vector<float> values);
  static void ClearScript();
};
