#pragma once
// The window's input: turns SDL's finger and mouse events into raw finger events of the touch
// stream (TouchTracker), in pixels from the lower-left corner of the drawing output, and keeps
// the hovering mouse as the pointer position. Owned by the SDL device.
//
// One tap is one event: the device tells SDL not to make mouse events from touches nor touches
// from the mouse, and mouse events that SDL still marks as coming from a touch are ignored. The
// mouse's left button is the finger kMouseFingerId with pressure 1.0; touchscreen fingers get
// small ids from 0 up, and an id is reused only after the tracker has reported its end.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/input.h"
#include "platform/touch_tracker.h"

union SDL_Event;

class SdlInput {
 public:
  static constexpr int kMouseFingerId = -1;

  // The window in SDL's window coordinates and the drawing output in pixels. On a
  // high-density screen the output has more pixels than the window has coordinates.
  struct Viewport {
    int windowWidth = 1;
    int windowHeight = 1;
    int outputWidthPx = 1;
    int outputHeightPx = 1;
  };

  // Starts a new poll: ids of fingers lifted during the last poll become free again (the
  // tracker has reported their end since).
  void BeginPoll(const Viewport& viewport);

  // Handles one event; returns false when it is not an input event.
  bool Handle(const SDL_Event& event, TouchTracker& touches, InputState& state);

  // --- The same, in SDL's terms without its types ---
  // Finger positions are SDL's: 0..1 across the window from its top-left corner.
  void FingerDown(TouchTracker& touches, int64_t touchId, int64_t fingerId, float x01, float y01, float pressure);
  void FingerMotion(TouchTracker& touches, int64_t touchId, int64_t fingerId, float x01, float y01, float pressure);
  void FingerUp(TouchTracker& touches, int64_t touchId, int64_t fingerId, float x01, float y01);
  // Mouse positions are window coordinates from the top-left corner. fromTouch: SDL made
  // the event from a touch (which == SDL_TOUCH_MOUSEID); such events are ignored.
  void MouseButton(TouchTracker& touches, InputState& state, bool leftButton, bool down, int x, int y,
                   bool fromTouch);
  void MouseMotion(TouchTracker& touches, InputState& state, int x, int y, bool fromTouch);
  // Cancels every finger that is down (the window lost the focus mid-touch).
  void CancelAll(TouchTracker& touches);

  // Pixels from the output's lower-left corner.
  Vec2 FingerToOutputPx(float x01, float y01) const;
  Vec2 MouseToOutputPx(int x, int y) const;

 private:
  int AssignId(int64_t touchId, int64_t fingerId);
  int FindId(int64_t touchId, int64_t fingerId) const;
  void Release(int64_t touchId, int64_t fingerId);

  Viewport viewport_;
  std::map<std::pair<int64_t, int64_t>, int> fingerIds_;  // (touch device, SDL finger) -> ours
  std::vector<int> releasedThisPoll_;
  std::vector<int> inUse_;  // our ids that are taken, including those released this poll
  bool mouseDown_ = false;
};
