#pragma once
// The page around the game in a browser: the frame callback on the browser's animation
// frames, the safe area the page's CSS reports, whether the tab was hidden, the hand-over
// of the save folder to IndexedDB, the sounds that arrive after the first frame, and what
// the game wants of the page (the screen kept awake). The JavaScript side is
// web/popwave-pre.js.
// Only SafeAreaPx exists outside the browser (it is plain arithmetic, tested natively).

#include <vector>

#include "platform/input.h"
#include "platform/math.h"

// The safe area's insets in CSS pixels, as env(safe-area-inset-*) gives them.
struct CssInsets {
  float top = 0, right = 0, bottom = 0, left = 0;
};

class WebPage {
 public:
  // The safe area in output pixels from the lower-left corner: the output less the insets
  // scaled by pixelsPerCss (the canvas's backing pixels per CSS pixel). Insets that are
  // negative or not numbers count as 0; insets that would cover the whole output leave an
  // empty area at the clamped edge rather than a negative size.
  static Rect SafeAreaPx(CssInsets insets, float pixelsPerCss, int widthPx, int heightPx);

#ifdef __EMSCRIPTEN__
  // Calls frame(arg) on every animation frame of the browser until StopFrames. Returns at
  // once: the caller keeps arg alive.
  static void RunOnAnimationFrames(void (*frame)(void*), void* arg);
  static void StopFrames();
  // True once after the tab has been hidden (the browser then runs no animation frames).
  static bool TakeWasHidden();
  // The safe area of the canvas now, in output pixels from the lower-left corner.
  static Rect SafeAreaPx(int widthPx, int heightPx);
  // Starts copying the save folder to IndexedDB (a copy under way is followed by another).
  static void SyncSaveFolder();
  // Keeps this frame's touches as the device delivered them (before the UI claims any),
  // for the page's popwave_touches_json.
  static void NoteDeviceTouches(const std::vector<Touch>& touches);
  // Tells the page, after each frame, whether the game wants the screen kept awake (the
  // page holds a wake lock while it does and the tab is visible) and which scene runs (the
  // page's back gesture leaves from the menu).
  static void NoteGameState(bool keepAwake, int sceneIndex);
  // Whether the page fetches the sound files after the first frame (the site keeps them out
  // of the first download); it then has their clips loaded (Audio::LoadDeferredClips).
  static bool SoundsComeLater();
#endif
};
