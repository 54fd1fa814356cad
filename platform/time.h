#pragma once
// The frame clock. The engine advances it once per frame; game code reads it and never
// the operating system's clock. The time scale is one process-wide value that a scene
// load does not reset.

#include <cstdint>

class Time {
 public:
  static constexpr float kMaxDeltaSeconds = 1.0f / 3.0f;
  static constexpr float kFixedDeltaSeconds = 0.02f;

  // Game time of this frame: the real frame time capped at 1/3 s, times the time scale.
  static float DeltaTime() { return deltaTime_; }
  // The capped real frame time, ignoring the time scale.
  static float UnscaledDeltaTime() { return unscaledDeltaTime_; }
  // Game seconds since the engine started (sum of DeltaTime).
  static double GameTime() { return gameTime_; }
  static double UnscaledTime() { return unscaledTime_; }
  static float TimeScale() { return timeScale_; }
  static void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  // Frames begun since the engine started; the first frame is 1.
  static int64_t FrameCount() { return frameCount_; }
  // Frames per second the loop aims for; 0 or less means uncapped.
  static int TargetFrameRate() { return targetFrameRate_; }
  static void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }


 private:
  // The engine advances the clock (platform/engine_internal.h); game code only reads it.
  friend class EngineAccess;
  // Begins a new frame of realDeltaSeconds.
  static void BeginFrame(float realDeltaSeconds);
  // Back to the state of a fresh process.
  static void Reset();

  static inline float deltaTime_ = 0;
  static inline float unscaledDeltaTime_ = 0;
  static inline double gameTime_ = 0;
  static inline double unscaledTime_ = 0;
  static inline float timeScale_ = 1;
  static inline int64_t frameCount_ = 0;
  static inline int targetFrameRate_ = 60;
};
