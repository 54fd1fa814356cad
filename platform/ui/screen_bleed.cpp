/*
 * Turns the gaps between the canvas and its safe area into four insets, which Prepare negates to
 * push the rect's edges outwards; until a canvas is found and laid out, they stay zero.
 */
#include "platform/ui/screen_bleed.h"

#include "platform/object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

void ScreenBleed::Awake() {
  for (Object* o = &object(); o && !canvas_; o = o->parent()) canvas_ = o->GetBehaviour<Canvas>();
}

void ScreenBleed::Prepare(RectTransform& self) {
  float l = 0, b = 0, r = 0, t = 0;
  if (canvas_ && canvas_->laidOut()) {
    const Rect safe = canvas_->SafeRect();
    const Vec2 size = canvas_->size();
    l = left ? safe.x : 0;
    b = bottom ? safe.y : 0;
    r = right ? size.x - (safe.x + safe.width) : 0;
    t = top ? size.y - (safe.y + safe.height) : 0;
  }
  self.Stretch(-l, -b, -r, -t);
}
