#pragma once
// The screen the game draws on, as the backend reports it: size in pixels and the safe
// area (the part no notch or system bar covers; the whole window on a desktop). The size
// may change while the game runs (a resized window, a rotated phone, fullscreen); whatever
// measures the play field compares SizeVersion() with the one it measured at.

#include <algorithm>

#include "platform/math.h"

// Pixels a notch, a status bar or a home bar take from each edge of the screen.
struct ScreenInsets {
  int top = 0;
  int right = 0;
  int bottom = 0;
  int left = 0;

  // The part of a width x height screen they leave, from its lower-left corner; at least
  // one pixel on each side, so insets larger than the screen leave a sliver, not nothing.
  Rect Inside(int width, int height) const {
    const int w = std::max(1, width - left - right);
    const int h = std::max(1, height - top - bottom);
    return {static_cast<float>(std::min(left, width - 1)), static_cast<float>(std::min(bottom, height - 1)),
            static_cast<float>(w), static_cast<float>(h)};
  }
};

class Screen {
 public:
  static int Width() { return width_; }
  static int Height() { return height_; }
  // In pixels from the lower-left corner.
  static Rect SafeArea() { return safeArea_; }
  // Counts the changes of size since the process started; equal versions mean equal sizes.
  static unsigned SizeVersion() { return sizeVersion_; }

  // Whether the game asks for the display to stay on: set while a run is playing, cleared
  // when it is lost or left. A backend that can hold the screen awake does so only while
  // this is set, game time runs (a paused run lets the phone dim) and the game is visible.
  static bool KeepAwake() { return keepAwake_; }
  static void SetKeepAwake(bool keepAwake) { keepAwake_ = keepAwake; }

  // Backend use.
  static void SetSize(int width, int height) {
    if (width != width_ || height != height_) ++sizeVersion_;
    width_ = width;
    height_ = height;
    safeArea_ = {0, 0, static_cast<float>(width), static_cast<float>(height)};
  }
  static void SetSafeArea(Rect area) { safeArea_ = area; }

 private:
  static inline int width_ = 540;
  static inline int height_ = 960;
  static inline Rect safeArea_{0, 0, 540, 960};
  static inline unsigned sizeVersion_ = 0;
  static inline bool keepAwake_ = false;
};
