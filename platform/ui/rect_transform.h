#pragma once
// The rectangle of a UI element inside its parent's rectangle, placed the way a game UI
// places it: two anchors (fractions of the parent's rect, from its lower-left corner), a
// pivot (a fraction of the element's own rect), the pivot's offset from the anchors
// (anchoredPosition) and the size's difference from the anchors' span (sizeDelta). With
// both anchors at one point the element has the size sizeDelta; with anchors (0, 0) and
// (1, 1) and sizeDelta 0 it covers its parent.
//
// Units are canvas units (a 1080 x 1920 reference screen, see Canvas); y grows upwards.
// The object's local scale scales the element (and its children) about its pivot, so a
// panel grows in from scale 0 around its pivot. Rotation does not apply to UI.
//
// The canvas lays out every element at the start of each frame (before Start) and again
// before drawing; rect() and ScreenRect() are the results of the latest layout.

#include "platform/behaviour.h"
#include <algorithm>
#include <cmath>

#include "platform/math.h"

// Maps a point of an element's space (canvas units) to screen pixels from the lower-left
// corner: screen = offset + scale * point, per axis.
struct UiTransform {
  Vec2 offset;
  Vec2 scale{1, 1};

  Vec2 Apply(Vec2 p) const { return {offset.x + scale.x * p.x, offset.y + scale.y * p.y}; }
  Rect Apply(const Rect& r) const {
    Vec2 a = Apply(Vec2{r.x, r.y});
    Vec2 b = Apply(Vec2{r.x + r.width, r.y + r.height});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
  }
  // The inverse of Apply; a zero scale maps everything to 0 on that axis.
  Vec2 Inverse(Vec2 screen) const {
    return {scale.x != 0 ? (screen.x - offset.x) / scale.x : 0, scale.y != 0 ? (screen.y - offset.y) / scale.y : 0};
  }
};

class RectTransform : public Behaviour {
 public:
  RectTransform() { SkipUpdates(); }

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100, 100};

  // Both anchors at one point of the parent, the pivot there too, at that size.
  void SetAnchorPoint(Vec2 anchorAndPivot, Vec2 size, Vec2 position = {});
  // Covers the parent, inset by left, bottom, right, top.
  void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

  // The element's rect (lower-left corner and size) inside a parent rect, in the
  // parent's units. Pure: the whole placement rule.
  static Rect Place(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition,
                    Vec2 sizeDelta);
  Rect PlaceIn(const Rect& parent) const { return Place(parent, anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta); }

  // From the latest layout: the rect in canvas units as if no local scale applied (the
  // canvas's lower-left corner at 0, 0), its size, and the rect on screen (pixels from the
  // lower-left corner, local scales applied).
  const Rect& rect() const { return rect_; }
  Vec2 size() const { return laidOut_ ? Vec2{rect_.width, rect_.height} : sizeDelta; }
  Rect ScreenRect() const { return toScreen_.Apply(rect_); }
  // Screen pixels for points of this element's space (its rect() and its children's).
  const UiTransform& ToScreen() const { return toScreen_; }
  bool laidOut() const { return laidOut_; }

 private:
  friend class UiLayout;
  Rect rect_;
  UiTransform toScreen_;
  bool laidOut_ = false;
};
