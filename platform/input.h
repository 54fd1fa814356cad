#pragma once
// This frame's touches, pointer and back press, as the backend delivered them before the
// frame began.
// Positions are in screen pixels from the lower-left corner. The mouse acts as one finger
// and as the primary pointer. Read-only for the game; the backends and the engine fill it
// through InputBackend (platform/input_backend.h).

#include <vector>

#include "platform/math.h"

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position;
  Vec2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
  // Pressure reading; 1.0 when the device reports no real pressure.
  float pressure = 1.0f;
};

struct InputState {
  std::vector<Touch> touches;
  // Whether the device reports touch pressure at all (false with a mouse only).
  bool pressureSupported = false;
  Vec2 pointerPosition;
  bool pointerHeld = false;
  bool pointerPressedThisFrame = false;
  bool pointerReleasedThisFrame = false;
  // The device's back control was pressed since the last frame: Escape on a keyboard, a
  // phone's back key or gesture. Every backend reports its own as this one press.
  bool backPressed = false;
};

class Input {
 public:
  static int TouchCount() { return static_cast<int>(state_.touches.size()); }
  static const Touch& GetTouch(int index) { return state_.touches.at(static_cast<size_t>(index)); }
  static bool TouchPressureSupported() { return state_.pressureSupported; }
  static Vec2 PointerPosition() { return state_.pointerPosition; }
  static bool PointerHeld() { return state_.pointerHeld; }
  static bool PointerPressed() { return state_.pointerPressedThisFrame; }
  static bool PointerReleased() { return state_.pointerReleasedThisFrame; }
  static bool BackPressed() { return state_.backPressed; }

 private:
  friend class InputBackend;  // the backends write the state (input_backend.h)
  static inline InputState state_;
};
