#pragma once
// A scrolling view: its own rect is the viewport, which clips its children; content (a
// child RectTransform, usually taller or wider than the viewport) moves under the finger
// along the enabled axes. Released, it keeps moving with its velocity and slows down
// (inertia, decelerationRate: the share of the velocity left after one second), and an end
// pulled past the viewport's edge follows the finger with growing resistance and springs
// back (elastic, elasticity: the spring's smoothing time in seconds). Clamped stops at the
// ends. Disabled, it neither drags nor moves, but still clips. It runs on unscaled time, so
// a list scrolls in a paused game.

#include "platform/ui/graphic.h"
#include "platform/ui/group_alpha.h"
#include "platform/weak.h"

class ScrollView : public Behaviour, public UiPointerHandler, public UiClipper {
 public:
  enum class Movement { Elastic, Clamped, Unrestricted };

  Weak<RectTransform> content;
  bool horizontal = false;
  bool vertical = true;
  Movement movementType = Movement::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;

  Vec2 velocity() const { return velocity_; }
  void SetVelocity(Vec2 v) { velocity_ = v; }
  bool dragging() const { return dragging_; }
  // How far content lies outside the range its ends allow (0 when it is within them), in
  // the viewport's units: what moving it by the result would mend.
  Vec2 Overshoot() const { return CalculateOffset({0, 0}); }
  // 0 at the top (or left) end of the content's range, 1 at the bottom (or right).
  float VerticalPosition() const;

  bool TakesDrag() const override { return IsActiveAndEnabled(); }
  void OnBeginDrag(const UiPointer& pointer) override;
  void OnDrag(const UiPointer& pointer) override;
  void OnEndDrag(const UiPointer& pointer) override;

  // The resisting pull of an end dragged overStretch past its edge in a view of viewSize.
  static float RubberDelta(float overStretch, float viewSize);
  // A critically damped spring from current towards target (velocity kept between calls).
  static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt);

 protected:
  void Update() override;
  void OnDisable() override;

 private:
  Vec2 CalculateOffset(Vec2 delta) const;
  Rect ViewRect() const;
  Vec2 PointerLocal(Vec2 screen) const;

  Vec2 velocity_;
  Vec2 pointerStart_;
  Vec2 contentStart_;
  Vec2 previousPosition_;
  bool hasPrevious_ = false;
  bool dragging_ = false;
};
