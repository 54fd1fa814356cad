#pragma once
// What the UI tree is made of besides rects: graphics that draw (images, labels), controls
// that take the pointer (buttons, sliders, scroll views) and behaviours that arrange their
// children before layout (layout groups, a slider's fill). They are behaviours on objects
// with a RectTransform; the canvas finds them on each object in behaviour order.

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/render/draw_list.h"
#include "platform/ui/rect_transform.h"

// Where a graphic draws this frame.
struct UiDrawContext {
  Rect rect;             // the element's rect, in its own space (canvas units)
  UiTransform toScreen;  // its space to screen pixels (y up)
  float canvasScale = 1; // screen pixels per canvas unit of the canvas, before local scales
  float alpha = 1;       // group alpha inherited down the tree
  int outputHeightPx = 0;

  // Appends a quad covering r (in the element's space) with uv {u0, v0, u1, v1} at its
  // lower-left and upper-right corners.
  void AddQuad(DrawList& list, const Rect& r, const float uv[4], Color color, const std::shared_ptr<const Sprite>& sprite,
               const Bitmap* bitmap = nullptr) const;
};

class Graphic : public Behaviour {
 public:
  Graphic() { SkipUpdates(); }

  Color color = Color::White();
  // Whether a touch on it is the UI's (it then blocks what lies under it).
  bool raycastTarget = true;

  // The colour drawn: colour times the control tint (a button's pressed look).
  Color DrawnColor(float alpha) const {
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a * alpha};
  }
  void SetTint(Color tint) { tint_ = tint; }
  Color tint() const { return tint_; }

  virtual void Emit(const UiDrawContext& context, DrawList& list) const = 0;

 private:
  Color tint_ = Color::White();
};

// A touch on a UI control, in screen pixels from the lower-left corner.
struct UiPointer {
  int fingerId = 0;
  Vec2 position;
  Vec2 pressPosition;
  Vec2 delta;  // since the last event
};

// A control that a touch can press and drag. A touch that begins on a raycast target goes
// to the nearest handler up the tree: presses to the nearest that takes presses, drags to
// the nearest that takes drags. A press whose touch moves past the drag threshold while a
// drag handler is above it is cancelled, and the drag goes on there (a list scrolls and its
// row does not click).
class UiPointerHandler {
 public:
  virtual ~UiPointerHandler() = default;
  virtual bool TakesPress() const { return false; }
  virtual bool TakesDrag() const { return false; }
  virtual void OnPointerDown(const UiPointer&) {}
  // Each frame while a press lasts; inside: the touch is over the control.
  virtual void OnPointerHeld(const UiPointer&, bool /*inside*/) {}
  virtual void OnPointerUp(const UiPointer&, bool /*inside*/) {}
  virtual void OnPressCancelled() {}
  virtual void OnBeginDrag(const UiPointer&) {}
  virtual void OnDrag(const UiPointer&) {}
  virtual void OnEndDrag(const UiPointer&) {}
};

// Runs before its object's rect is placed (Prepare) and after it, before the children are
// placed (ArrangeChildren).
class UiLayoutController {
 public:
  virtual ~UiLayoutController() = default;
  virtual void Prepare(RectTransform& /*self*/) {}
  virtual void ArrangeChildren(RectTransform& /*self*/) {}
};
