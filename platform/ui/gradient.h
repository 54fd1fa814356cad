#pragma once
// A colour gradient: colour keys at times in [0, 1], evaluated at t by blending the two
// keys around it (or, in Fixed mode, taking the key at or after t). t outside [0, 1] is
// clamped; before the first key the first colour holds, after the last the last. No keys:
// white.

#include <vector>

#include "platform/math.h"

class ColorGradient {
 public:
  enum class Mode { Blend, Fixed };
  struct Key {
    float time;
    Color color;
  };

  ColorGradient() = default;
  // Keys in any order; they are kept sorted by time.
  explicit ColorGradient(std::vector<Key> keys, Mode mode = Mode::Blend);

  void SetKeys(std::vector<Key> keys);
  const std::vector<Key>& keys() const { return keys_; }
  Mode mode = Mode::Blend;

  Color Evaluate(float t) const;

 private:
  std::vector<Key> keys_;
};
