#pragma once
// The primary pointer: the game's one-pointer view of the touches (Input::PointerHeld and
// friends). It follows the first finger down until that finger lifts; then the next finger
// that begins takes over. Owned by whatever feeds a frame's touches (the frame loop, tests
// that run frames themselves), which calls Update once per frame after setting the touches.

#include "platform/input.h"

class PrimaryPointer {
 public:
  // Sets state's pointer fields from state.touches.
  void Update(InputState& state) {
    state.pointerPressedThisFrame = false;
    state.pointerReleasedThisFrame = false;
    const Touch* primary = nullptr;
    for (const Touch& touch : state.touches) {
      if (following_ ? touch.fingerId == fingerId_ : touch.phase == TouchPhase::Began) {
        primary = &touch;
        break;
      }
    }
    if (!primary) {
      following_ = false;
      state.pointerHeld = false;
      return;
    }
    following_ = true;
    fingerId_ = primary->fingerId;
    state.pointerPosition = primary->position;
    state.pointerPressedThisFrame = primary->phase == TouchPhase::Began;
    const bool lifted = primary->phase == TouchPhase::Ended || primary->phase == TouchPhase::Canceled;
    state.pointerReleasedThisFrame = lifted;
    state.pointerHeld = !lifted;
    if (lifted) following_ = false;
  }

 private:
  bool following_ = false;
  int fingerId_ = 0;
};
