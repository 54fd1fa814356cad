#pragma once
// Draws a sprite on its object: a quad of the sprite's size in world units, through the
// object's full world transform (position, 3D rotation, non-uniform scale), tinted by
// colour. Owned by its object; the renderer finds every one on shown objects each frame.

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/sprite.h"

class SpriteRenderer : public Behaviour {
 public:
  SpriteRenderer() { SkipUpdates(); }

  SpriteRef sprite;                 // nothing is drawn while empty
  Color color = Color::White();     // multiplies the sprite's pixels, alpha included
  int sortingOrder = 0;             // higher draws later (on top); ties keep creation order
  bool flipX = false;               // mirrors the sprite left-right in its own space
  bool flipY = false;               // mirrors the sprite top-bottom in its own space
};
