#pragma once
// The screen the game draws on, as the backend reports it: size in pixels and the safe
// area (the part no notch or system bar covers; the whole window on a desktop).

#include "platform/math.h"

class Screen {
 public:
  static int Width() { return width_; }
  static int Height() { return height_; }
  // In pixels from the lower-left corner.
  static Rect SafeArea() { return safeArea_; }

  // Backend use.
  static void SetSize(int width, int height) {
    width_ = width;
    height_ = height;
    safeArea_ = {0, 0, static_cast<float>(width), static_cast<float>(height)};
  }
  static void SetSafeArea(Rect area) { safeArea_ = area; }

 private:
  static inline int width_ = 540;
  static inline int height_ = 960;
  static inline Rect safeArea_{0, 0, 540, 960};
};
