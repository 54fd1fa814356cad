#pragma once
// The window's input: turns SDL's finger and mouse events into raw finger events of the touch
// stream (TouchTracker), in pixels from the lower-left corner of the drawing output, and keeps
// the hovering mouse as the pointer position. Owned by the SDL device.
//
// One tap is one event: the device tells SDL not to make mouse events from touches nor touches
// from the mouse, and mouse events that SDL still marks as coming from a touch are ignored. The
// mouse's left button is the finger kMouseFingerId with pressure 1.0; touchscreen fingers get
// small ids from 0 up, and an id is reused only after the tracker has reported its end.
//
// Pressure: SDL reports a finger's pressure from 0 to 1 of what the device can measure; the
// game's scale has an average touch near 1.0 and the device's maximum at kFullPressure
// (6.666), so a reading is multiplied by kFullPressure. Some touchscreens report a constant
// 1.0 instead of a measurement (X11, Wayland and Windows always do, and so do other
// screens without a pressure sensor): the platforms that always do count as reporting no
// pressure at all, and on the others a device whose readings have all been exactly 1.0 so
// far passes 1.0 on the game's scale, the value of a touch without pressure, until it
// shows a real reading. The mouse has no pressure either; its finger reads 1.0.
//
// Back: Escape and Android's back key (which SDL reports as AC_BACK; a browser page turns
// the phone's back gesture into Escape) are one back press of the frame's input; a key
// held down presses once.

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
  // The game's pressure at a device's full reading of 1.
  static constexpr float kFullPressure = 6.666f;
  // The game's pressure of a touch that measures none.
  static constexpr float kNoPressure = 1.0f;

  // Whether touches on this platform carry real pressure: some touchscreen is present and
  // the video driver is not one whose touchscreens report a constant 1.0.
  static bool ReportsPressure(const char* videoDriver, int touchscreens);
  // The same for the running SDL video driver and its touchscreens (trackpads, which SDL
  // also lists as touch devices, are no fingers on the window and are ignored).
  static bool ReportsPressure();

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

  // Whether a key (an SDL scancode) is a back control.
  static bool IsBackKey(int scancode);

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

  // A device's reading (0 to 1 of its maximum) on the game's scale, as described above.
  float GamePressure(int64_t touchId, float reading);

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
  std::vector<int64_t> measuringDevices_;  // touch devices that have shown a reading other than 1.0
  bool mouseDown_ = false;
};
