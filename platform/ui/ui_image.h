#pragma once
// A UI image: a sprite (or a flat colour without one) drawn in its rect, tinted by colour.
//   Simple  the whole sprite stretched over the rect (or fitted, keeping its aspect)
//   Sliced  a nine-patch: the corners keep their size, the edges stretch along one axis and
//           the centre along both, so a pill button or a panel keeps its rounded ends at
//           any size. border is in the sprite's source pixels.
//   Tiled   the sprite repeated from the rect's lower-left corner, each tile the sprite's
//           source size in canvas units divided by pixelsPerUnitMultiplier (higher: smaller
//           tiles); the last row and column are cut off at the rect's edge.
// One source pixel is one canvas unit at multiplier 1. With raycastTarget on (the default)
// a touch on the image is the UI's, so an image can block what lies under it.

#include "platform/sprite.h"
#include "platform/ui/graphic.h"

struct UiBorder {
  float left = 0, bottom = 0, right = 0, top = 0;
};

class UiImage : public Graphic {
 public:
  enum class Type { Simple, Sliced, Tiled };

  SpriteRef sprite;
  Type type = Type::Simple;
  UiBorder border;
  float pixelsPerUnitMultiplier = 1;
  bool preserveAspect = false;  // Simple: fit inside the rect, centred
  // Drawn in place of sprite while set (a button's pressed or disabled look).
  SpriteRef overrideSprite;

  const SpriteRef& activeSprite() const { return overrideSprite ? overrideSprite : sprite; }
  // The size of one tile in canvas units (Tiled).
  Vec2 TileSizeUnits() const;

  void Emit(const UiDrawContext& context, DrawList& list) const override;
};
