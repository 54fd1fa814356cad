#pragma once
// A full-screen background image drawn behind the world, either stretched over the whole
// screen or tiled at the sprite's pixel size scaled with the canvas (screen height / 1920,
// the reference canvas) and divided by pixelsPerUnitMultiplier. Owned by its object; the
// UI toolkit grows from here.

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/sprite.h"

class Image : public Behaviour {
 public:
  static constexpr float kReferenceHeightPx = 1920;

  Image() { SkipUpdates(); }

  SpriteRef sprite;                    // nothing is drawn while empty
  Color color = Color::White();
  float pixelsPerUnitMultiplier = 1;   // tiling density: higher means smaller tiles
  bool tiled = false;                  // false: stretched over the screen
  int sortingOrder = 0;                // among images: higher draws later

  // Canvas scale on a screen of that height: screenHeightPx / 1920.
  static float CanvasScale(float screenHeightPx) { return screenHeightPx / kReferenceHeightPx; }
  // The size of one tile in screen pixels on a screen of that height.
  Vec2 TileSizePx(float screenHeightPx) const;
};
