/*
 * Derives scaled and unscaled frame times from one capped delta: a two-second stall at time scale
 * 0.5 advances game time by 1/6 s.
 */
#include "platform/time.h"

#include <algorithm>

void Time::BeginFrame(float realDeltaSeconds) {
  unscaledDeltaTime_ = std::clamp(realDeltaSeconds, 0.0f, kMaxDeltaSeconds);
  deltaTime_ = unscaledDeltaTime_ * timeScale_;
  gameTime_ += deltaTime_;
  unscaledTime_ += unscaledDeltaTime_;
  ++frameCount_;
}

void Time::Reset() {
  deltaTime_ = unscaledDeltaTime_ = 0;
  gameTime_ = unscaledTime_ = 0;
  timeScale_ = 1;
  frameCount_ = 0;
  targetFrameRate_ = 60;
}
