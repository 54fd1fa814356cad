/*
 * Serves draws from one shared state: a queue of scripted values goes first, and the Mersenne
 * Twister generator is used once that queue is empty. Ints and floats have separate queues.
 */
#include "platform/random.h"

#include <random>

namespace {
struct RandomState {
  std::mt19937 generator{20261222u};
  std::deque<int> scriptedInts;
  std::deque<float> scriptedFloats;
};

RandomState& State() {
  static RandomState state;
  return state;
}
}  // namespace

// A scripted value is returned even if it lies outside the range. An empty range returns a without
// advancing the generator.
int Random::Int(int a, int b) {
  auto& s = State();
  if (!s.scriptedInts.empty()) {
    int v = s.scriptedInts.front();
    s.scriptedInts.pop_front();
    return v;
  }
  if (b <= a) return a;
  // The distribution includes both ends, hence b - 1; the check above keeps that from
  // underflowing.
  std::uniform_int_distribution<int> pick(a, b - 1);
  return pick(s.generator);
}

float Random::Float(float a, float b) {
  auto& s = State();
  if (!s.scriptedFloats.empty()) {
    float v = s.scriptedFloats.front();
    s.scriptedFloats.pop_front();
    return v;
  }
  // Map a full 32-bit draw onto [0, 1] inclusive so that both ends are reachable.
  const double unit = static_cast<double>(s.generator()) / static_cast<double>(std::mt19937::max());
  return static_cast<float>(a + (static_cast<double>(b) - a) * unit);
}

// Reseeding leaves queued scripted values in place, and they still come first.
void Random::Seed(uint32_t seed) { State().generator.seed(seed); }

void Random::ScriptInts(std::vector<int> values) {
  State().scriptedInts.insert(State().scriptedInts.end(), values.begin(), values.end());
}

void Random::ScriptFloats(std::vector<float> values) {
  State().scriptedFloats.insert(State().scriptedFloats.end(), values.begin(), values.end());
}

void Random::ClearScript() {
  State().scriptedInts.clear();
  State().scriptedFloats.clear();
}
