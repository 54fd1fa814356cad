/*
 * Sorts the colour keys once, when they are set, so that each evaluation can find the two keys
 * around t by binary search.
 */
#include "platform/ui/gradient.h"

#include <algorithm>

ColorGradient::ColorGradient(std::vector<Key> keys, Mode m) : mode(m) { SetKeys(std::move(keys)); }

void ColorGradient::SetKeys(std::vector<Key> keys) {
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
  keys_ = std::move(keys);
}

Color ColorGradient::Evaluate(float t) const {
  if (keys_.empty()) return Color::White();
  t = Clamp01(t);
  if (t <= keys_.front().time) return keys_.front().color;
  if (t >= keys_.back().time) return keys_.back().color;
  // The returns above leave t between the first and last times, so the key found has one before
  // it.
  auto after = std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const Key& k) { return v < k.time; });
  const Key& b = *after;
  const Key& a = *(after - 1);
  if (mode == Mode::Fixed) return t == a.time ? a.color : b.color;
  const float span = b.time - a.time;
  return Lerp(a.color, b.color, span > 0 ? (t - a.time) / span : 1);
}
