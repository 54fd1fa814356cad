/*
 * Handle unpacks SDL events and passes them to the finger and mouse methods, which convert
 * positions and pressure and then call the tracker. BeginPoll has to come before a poll's events,
 * because the conversions use the viewport it stores. Each touchscreen finger is known by its
 * device and SDL finger pair, mapped to a small id from its press until it is lifted or cancelled.
 */
#include "platform/sdl/sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <string_view>

namespace {
// Trackpads (macOS) send finger events too, in the pad's own coordinates, while they also
// move the mouse: only touchscreens are fingers on the window. An unknown device counts as
// a touchscreen.
bool OnTouchscreen(SDL_TouchID touchId) {
  const SDL_TouchDeviceType type = SDL_GetTouchDeviceType(touchId);
  return type != SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE && type != SDL_TOUCH_DEVICE_INDIRECT_RELATIVE;
}
}  // namespace

bool SdlInput::IsBackKey(int scancode) { return scancode == SDL_SCANCODE_ESCAPE || scancode == SDL_SCANCODE_AC_BACK; }

void SdlInput::BeginPoll(const Viewport& viewport) {
  viewport_ = viewport;
  // Freeing ids only here keeps two touches apart within one poll: if finger 0 lifts and another
  // lands in the same poll, the newcomer gets 1, and 0 is available from the next poll on.
  for (int id : releasedThisPoll_) std::erase(inUse_, id);
  releasedThisPoll_.clear();
}


bool SdlInput::Handle(const SDL_Event& event, TouchTracker& touches, InputState& state) {
  if ((event.type == SDL_FINGERDOWN || event.type == SDL_FINGERMOTION || event.type == SDL_FINGERUP) &&
      !OnTouchscreen(event.tfinger.touchId))
    return true;  // handled: ignored
  switch (event.type) {
    case SDL_FINGERDOWN:
      FingerDown(touches, event.tfinger.touchId, event.tfinger.fingerId, event.tfinger.x, event.tfinger.y,
                 event.tfinger.pressure);
      return true;
    case SDL_FINGERMOTION:
      FingerMotion(touches, event.tfinger.touchId, event.tfinger.fingerId, event.tfinger.x, event.tfinger.y,
                   event.tfinger.pressure);
      return true;
    case SDL_FINGERUP:
      FingerUp(touches, event.tfinger.touchId, event.tfinger.fingerId, event.tfinger.x, event.tfinger.y);
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      MouseButton(touches, state, event.button.button == SDL_BUTTON_LEFT, event.type == SDL_MOUSEBUTTONDOWN,
                  event.button.x, event.button.y, event.button.which == SDL_TOUCH_MOUSEID);
      return true;
    case SDL_MOUSEMOTION:
      MouseMotion(touches, state, event.motion.x, event.motion.y, event.motion.which == SDL_TOUCH_MOUSEID);
      return true;
    case SDL_KEYDOWN:
      // Other keys return false, leaving them to the caller; so does the release of a back key,
      // through the default case.
      if (!IsBackKey(event.key.keysym.scancode)) return false;
      if (!event.key.repeat) state.backPressed = true;
      return true;
    default:
      return false;
  }
}

bool SdlInput::ReportsPressure(const char* videoDriver, int touchscreens) {
  if (touchscreens <= 0) return false;  // only a mouse
  // A null driver name becomes an empty string, which matches none of the names below and so
  // counts as reporting pressure.
  const std::string_view driver = videoDriver ? videoDriver : "";
  for (std::string_view constant : {"x11", "wayland", "windows"})
    if (driver == constant) return false;
  return true;
}

bool SdlInput::ReportsPressure() {
  int touchscreens = 0;
  for (int i = 0; i < SDL_GetNumTouchDevices(); ++i) touchscreens += OnTouchscreen(SDL_GetTouchDevice(i)) ? 1 : 0;
  return ReportsPressure(SDL_GetCurrentVideoDriver(), touchscreens);
}

float SdlInput::GamePressure(int64_t touchId, float reading) {
  const bool measuring = std::find(measuringDevices_.begin(), measuringDevices_.end(), touchId) != measuringDevices_.end();
  if (!measuring) {
    if (reading == 1.0f) return kNoPressure;
    measuringDevices_.push_back(touchId);
  }
  return (reading > 0 ? std::min(reading, 1.0f) : 0.0f) * kFullPressure;
}

void SdlInput::FingerDown(TouchTracker& touches, int64_t touchId, int64_t fingerId, float x01, float y01,
                          float pressure) {
  touches.FingerDown(AssignId(touchId, fingerId), FingerToOutputPx(x01, y01), GamePressure(touchId, pressure));
}

void SdlInput::FingerMotion(TouchTracker& touches, int64_t touchId, int64_t fingerId, float x01, float y01,
                            float pressure) {
  int id = FindId(touchId, fingerId);
  // A finger without an id is dropped, such as one still moving after CancelAll; it needs a new
  // press to count again.
  if (id >= 0) touches.FingerMove(id, FingerToOutputPx(x01, y01), GamePressure(touchId, pressure));
}

void SdlInput::FingerUp(TouchTracker& touches, int64_t touchId, int64_t fingerId, float x01, float y01) {
  int id = FindId(touchId, fingerId);
  if (id < 0) return;
  // The tracker hears of the end before the mapping is erased.
  touches.FingerUp(id, FingerToOutputPx(x01, y01));
  Release(touchId, fingerId);
}

void SdlInput::MouseButton(TouchTracker& touches, InputState& state, bool leftButton, bool down, int x, int y,
                           bool fromTouch) {
  if (fromTouch || !leftButton) return;
  Vec2 position = MouseToOutputPx(x, y);
  // The pointer follows left-button events too, not just motion, so it is current even when a
  // click comes without a move.
  state.pointerPosition = position;
  if (down) {
    touches.FingerDown(kMouseFingerId, position, kNoPressure);
    // Remembers that the press was passed on, so a release with no press behind it, for example
    // after CancelAll, sends nothing to the tracker.
    mouseDown_ = true;
  } else if (mouseDown_) {
    touches.FingerUp(kMouseFingerId, position);
    mouseDown_ = false;
  }
}

void SdlInput::MouseMotion(TouchTracker& touches, InputState& state, int x, int y, bool fromTouch) {
  if (fromTouch) return;
  Vec2 position = MouseToOutputPx(x, y);
  state.pointerPosition = position;
  if (mouseDown_) touches.FingerMove(kMouseFingerId, position, kNoPressure);
}

void SdlInput::CancelAll(TouchTracker& touches) {
  if (mouseDown_) touches.FingerCancel(kMouseFingerId);
  mouseDown_ = false;
  // The ids are queued directly because Release would erase from the map while this loop walks it.
  // They stay reserved until the next BeginPoll, like those of lifted fingers.
  for (auto& [key, id] : fingerIds_) {
    touches.FingerCancel(id);
    releasedThisPoll_.push_back(id);
  }
  fingerIds_.clear();
}

Vec2 SdlInput::FingerToOutputPx(float x01, float y01) const {
  // SDL measures y downwards and the game upwards, hence the flip: on an output 1080 pixels high,
  // y01 = 0.25 becomes 810.
  return {x01 * static_cast<float>(viewport_.outputWidthPx), (1.0f - y01) * static_cast<float>(viewport_.outputHeightPx)};
}

Vec2 SdlInput::MouseToOutputPx(int x, int y) const {
  // Scales window coordinates to output pixels before flipping y. With an 800 x 600 window and a
  // 1600 x 1200 output, (100, 50) becomes (200, 1100). The lower bound of 1 prevents division by
  // zero for a window without size.
  float scaleX = static_cast<float>(viewport_.outputWidthPx) / static_cast<float>(std::max(1, viewport_.windowWidth));
  float scaleY = static_cast<float>(viewport_.outputHeightPx) / static_cast<float>(std::max(1, viewport_.windowHeight));
  return {static_cast<float>(x) * scaleX, static_cast<float>(viewport_.outputHeightPx) - static_cast<float>(y) * scaleY};
}

int SdlInput::AssignId(int64_t touchId, int64_t fingerId) {
  // A second press of a finger already down keeps its id instead of taking another.
  if (int known = FindId(touchId, fingerId); known >= 0) return known;
  // Takes the lowest id not in use: with 0 and 2 taken, the new finger gets 1.
  int id = 0;
  while (std::find(inUse_.begin(), inUse_.end(), id) != inUse_.end()) ++id;
  inUse_.push_back(id);
  fingerIds_[{touchId, fingerId}] = id;
  return id;
}

// Returns -1 for an unknown finger. That is also the value of kMouseFingerId, so callers must
// check the result before handing it to the tracker.
int SdlInput::FindId(int64_t touchId, int64_t fingerId) const {
  auto it = fingerIds_.find({touchId, fingerId});
  return it == fingerIds_.end() ? -1 : it->second;
}

void SdlInput::Release(int64_t touchId, int64_t fingerId) {
  auto it = fingerIds_.find({touchId, fingerId});
  if (it == fingerIds_.end()) return;
  // The id leaves the map now but remains in inUse_, so AssignId cannot hand it out again during
  // this poll.
  releasedThisPoll_.push_back(it->second);
  fingerIds_.erase(it);
}
