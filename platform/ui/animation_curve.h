#pragma once
// A curve of keys (time, value, incoming and outgoing tangent) evaluated as a cubic
// Hermite spline between neighbouring keys: each segment leaves its first key with that
// key's outTangent and arrives at the next with its inTangent (slopes in value per unit of
// time). Outside the keys' times the end values hold. No keys: 0.

#include <vector>

class AnimationCurve {
 public:
  struct Key {
    float time;
    float value;
    float inTangent = 0;
    float outTangent = 0;
  };

  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Key> keys);

  // A curve from (t0, v0) to (t1, v1) with flat ends: a smooth ease in and out.
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  // A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);

  void SetKeys(std::vector<Key> keys);
  const std::vector<Key>& keys() const { return keys_; }
  float Evaluate(float t) const;

 private:
  std::vector<Key> keys_;
};
