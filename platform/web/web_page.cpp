#include "platform/web/web_page.h"

#include <algorithm>
#include <cmath>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <string>
#endif

namespace {
float Inset(float cssPx, float pixelsPerCss) {
  if (!std::isfinite(cssPx) || cssPx <= 0) return 0;
  return cssPx * pixelsPerCss;
}
}  // namespace

Rect WebPage::SafeAreaPx(CssInsets insets, float pixelsPerCss, int widthPx, int heightPx) {
  if (!std::isfinite(pixelsPerCss) || pixelsPerCss <= 0) pixelsPerCss = 1;
  const float width = static_cast<float>(std::max(0, widthPx));
  const float height = static_cast<float>(std::max(0, heightPx));
  const float left = std::min(Inset(insets.left, pixelsPerCss), width);
  const float right = std::min(Inset(insets.right, pixelsPerCss), width - left);
  const float bottom = std::min(Inset(insets.bottom, pixelsPerCss), height);
  const float top = std::min(Inset(insets.top, pixelsPerCss), height - bottom);
  return {left, bottom, width - left - right, height - bottom - top};
}

#ifdef __EMSCRIPTEN__

namespace {
// Touch changes kept for the page's popwave_take_touch_log_json; a test reads them now and
// then, so the oldest go once this many wait.
constexpr size_t kKeptTouchChanges = 256;

std::vector<Touch>& DeviceTouches() {
  static std::vector<Touch> touches;
  return touches;
}

struct TouchChange {
  int frame = 0;
  Touch touch;
};

std::vector<TouchChange>& TouchLog() {
  static std::vector<TouchChange> log;
  return log;
}

int& FrameNumber() {
  static int frame = 0;
  return frame;
}

std::string TouchJson(const Touch& touch) {
  return "{\"id\":" + std::to_string(touch.fingerId) + ",\"x\":" + std::to_string(touch.position.x) +
         ",\"y\":" + std::to_string(touch.position.y) + ",\"phase\":" + std::to_string(static_cast<int>(touch.phase)) +
         "}";
}
}  // namespace

void WebPage::NoteDeviceTouches(const std::vector<Touch>& touches) {
  ++FrameNumber();
  DeviceTouches() = touches;
  std::vector<TouchChange>& log = TouchLog();
  for (const Touch& touch : touches) {
    if (touch.phase == TouchPhase::Stationary) continue;
    if (log.size() == kKeptTouchChanges) log.erase(log.begin());
    log.push_back({FrameNumber(), touch});
  }
}

// clang-format off
EM_JS(int, popwave_take_was_hidden, (), {
  return Module.popwave && Module.popwave.takeWasHidden() ? 1 : 0;
});
EM_JS(float, popwave_safe_area_inset, (int side), {
  return Module.popwave ? Module.popwave.safeAreaInset(side) : 0;
});
EM_JS(float, popwave_canvas_pixels_per_css, (), {
  return Module.popwave ? Module.popwave.canvasPixelsPerCss() : 1;
});
EM_JS(void, popwave_sync_save_folder, (), {
  if (Module.popwave) Module.popwave.syncSaves();
});
EM_JS(void, popwave_note_game_state, (int keepAwake, int sceneIndex), {
  if (Module.popwave) Module.popwave.noteGameState(keepAwake !== 0, sceneIndex);
});
EM_JS(int, popwave_sounds_come_later, (), {
  return Module.popwave && Module.popwave.soundsComeLater() ? 1 : 0;
});
// clang-format on

void WebPage::RunOnAnimationFrames(void (*frame)(void*), void* arg) {
  // 0 frames per second: on requestAnimationFrame, at the display's own rate.
  emscripten_set_main_loop_arg(frame, arg, 0, false);
}

void WebPage::StopFrames() { emscripten_cancel_main_loop(); }

bool WebPage::TakeWasHidden() { return popwave_take_was_hidden() != 0; }

Rect WebPage::SafeAreaPx(int widthPx, int heightPx) {
  CssInsets insets{popwave_safe_area_inset(0), popwave_safe_area_inset(1), popwave_safe_area_inset(2),
                   popwave_safe_area_inset(3)};
  return SafeAreaPx(insets, popwave_canvas_pixels_per_css(), widthPx, heightPx);
}

void WebPage::SyncSaveFolder() { popwave_sync_save_folder(); }

void WebPage::NoteGameState(bool keepAwake, int sceneIndex) { popwave_note_game_state(keepAwake ? 1 : 0, sceneIndex); }

bool WebPage::SoundsComeLater() { return popwave_sounds_come_later() != 0; }

#endif

#ifdef __EMSCRIPTEN__
#include <string>

#include "platform/audio.h"
#include "platform/input.h"
#include "platform/saved_values.h"
#include "platform/screen.h"

// For the page's self-test (web/popwave-pre.js): a value of the current store, read and
// written through the same SavedValues as the game's.
extern "C" {
EMSCRIPTEN_KEEPALIVE int popwave_saved_int(const char* key, int defaultValue) {
  return SavedValues::Current().GetInt(key ? key : "", defaultValue);
}
EMSCRIPTEN_KEEPALIVE void popwave_set_saved_int(const char* key, int value) {
  SavedValues::Current().SetInt(key ? key : "", value);
}
// The touches the device delivered in the last frame, as JSON:
// [{"id":0,"x":1.5,"y":2,"phase":0}], positions in output pixels from the lower-left corner.
EMSCRIPTEN_KEEPALIVE const char* popwave_touches_json() {
  static std::string json;
  json = "[";
  for (size_t i = 0; i < DeviceTouches().size(); ++i) json += (i > 0 ? "," : "") + TouchJson(DeviceTouches()[i]);
  json += "]";
  return json.c_str();
}
// Every touch that began, moved, ended or was cancelled since the last call, oldest first,
// each with the number of the frame that delivered it: [{"frame":12,"id":0,...}].
EMSCRIPTEN_KEEPALIVE const char* popwave_take_touch_log_json() {
  static std::string json;
  json = "[";
  for (size_t i = 0; i < TouchLog().size(); ++i) {
    const TouchChange& change = TouchLog()[i];
    json += (i > 0 ? ",{\"frame\":" : "{\"frame\":") + std::to_string(change.frame) + "," +
            TouchJson(change.touch).substr(1);
  }
  json += "]";
  TouchLog().clear();
  return json.c_str();
}
// The page has written the sound files into the content folder: their clips load now.
// Returns how many loaded.
EMSCRIPTEN_KEEPALIVE int popwave_sounds_arrived() { return Audio::LoadDeferredClips(); }
// The screen's safe area as the game sees it: [x, y, width, height] in output pixels.
EMSCRIPTEN_KEEPALIVE const char* popwave_safe_area_json() {
  static std::string json;
  const Rect area = Screen::SafeArea();
  json = "[" + std::to_string(area.x) + "," + std::to_string(area.y) + "," + std::to_string(area.width) + "," +
         std::to_string(area.height) + "]";
  return json.c_str();
}
}
#endif
