/*
 * Computes a background tile's size in screen pixels, or zero without a sprite or positive
 * multiplier.
 */
#include "platform/image.h"

Vec2 Image::TileSizePx(float screenHeightPx) const {
  if (!sprite || pixelsPerUnitMultiplier <= 0) return {0, 0};
  float scale = CanvasScale(screenHeightPx) / pixelsPerUnitMultiplier;
  return {static_cast<float>(sprite->widthPx) * scale, static_cast<float>(sprite->heightPx) * scale};
}
