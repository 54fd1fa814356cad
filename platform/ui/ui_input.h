#pragma once
// The UI's phase of the frame, before Start (Engine::SetUiInputHook): the canvases are laid
// out, and every touch that begins on a raycast target of the UI is the UI's for its whole
// life. It goes to the controls under it (presses to the nearest button or slider up the
// tree, drags to the nearest scroll view or slider) and is removed from Input's touches
// every frame until it ends, so gameplay never sees it. Touches that begin elsewhere are
// left to gameplay untouched.
//
// A press that moves further than the drag threshold presses nothing: it becomes the drag
// of the drag handler above it if there is one, and otherwise it is cancelled. A finger
// that lifts further than the threshold from where it went down presses nothing either.

#include <functional>
#include <vector>

#include "platform/input.h"
#include "platform/math.h"

class Scene;

class UiInput {
 public:
  // The drag threshold in canvas units of the 1080 x 1920 reference (about 1.2% of the
  // screen's height).
  static constexpr float kDragThresholdUnits = 24;

  // The whole phase: layout, then the touches. What Engine::SetUiInputHook takes.
  static void ProcessFrame(Scene& scene);
  static std::function<void(Scene&)> Hook() { return [](Scene& scene) { ProcessFrame(scene); }; }

  // This frame's touches as the backend delivered them, the UI's included, for what reads
  // the whole screen whatever lies under the finger (a swipe between menu panels counts
  // the fingers down). The primary pointer (Input::Pointer...) also sees every touch.
  static const std::vector<Touch>& AllTouches();

  // Cancels the press of the touch of fingerId: it stays the UI's until it ends but clicks
  // nothing. For what takes a touch as a drag outside the UI (the menu's swipes).
  static void CancelPress(int fingerId);

  // Whether the touch of fingerId is the UI's.
  static bool IsTaken(int fingerId);
  static int TakenCount();
  // Forgets every taken touch (tests).
  static void Reset();

  static float DragThresholdPx();
};
