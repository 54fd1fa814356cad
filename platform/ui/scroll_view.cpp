/*
 * Moves the content by writing its anchoredPosition, either straight from the pointer while
 * dragging or from a stored velocity in Update. CalculateOffset is the shared rule for both: it
 * returns the correction that would bring the content back to its nearest end, and the movement
 * type decides whether that is applied at once, softened or sprung. While a drag lasts, Update
 * only samples the content's speed, so that the release has a velocity to continue with.
 */
#include "platform/ui/scroll_view.h"

#include <cmath>

#include "platform/object.h"
#include "platform/time.h"

namespace {
float Get(Vec2 v, int axis) { return axis == 0 ? v.x : v.y; }
float& At(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
}  // namespace

float ScrollView::RubberDelta(float overStretch, float viewSize) {
  if (viewSize <= 0) return 0;
  const float sign = overStretch < 0 ? -1.0f : 1.0f;
  // The result grows ever more slowly and stays below viewSize: in a view of 1000, a pull of 100
  // gives about 52 and a pull of 1000 about 355.
  return (1 - 1 / (std::abs(overStretch) * 0.55f / viewSize + 1)) * viewSize * sign;
}

float ScrollView::SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2 / smoothTime;
  const float x = omega * dt;
  const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  if ((target - current > 0) == (output > target)) {  // overshot: stop at the target
    output = target;
    velocity = 0;
  }
  return output;
}

Rect ScrollView::ViewRect() const {
  const auto* own = object().GetBehaviour<RectTransform>();
  return own ? own->rect() : Rect{};
}

Vec2 ScrollView::PointerLocal(Vec2 screen) const {
  const auto* own = object().GetBehaviour<RectTransform>();
  return own ? own->ToScreen().Inverse(screen) : screen;
}

// Delta is a move not yet applied, so callers can test a position before writing it. The result is
// signed as a correction: content whose lower edge is 10 inside the view gives -10.
Vec2 ScrollView::CalculateOffset(Vec2 delta) const {
  Vec2 offset;
  const RectTransform* c = content.Get();
  if (!c || movementType == Movement::Unrestricted) return offset;
  const Rect view = ViewRect();
  Rect box = c->PlaceIn(view);
  box.x += delta.x;
  box.y += delta.y;
  // Content smaller than the view rests against the end its pivot names.
  if (box.width < view.width) {
    const float grow = view.width - box.width;
    // Widening the box by the pivot's share makes the resting place count as no offset: with y
    // pivot 1, content 40 high at y 60 in a view from 0 to 100 becomes a box from 0 to 100.
    box.x -= grow * c->pivot.x;
    box.width = view.width;
  }
  if (box.height < view.height) {
    const float grow = view.height - box.height;
    box.y -= grow * c->pivot.y;
    box.height = view.height;
  }
  auto axisOffset = [](float viewMin, float viewMax, float min, float max) {
    const float minOffset = viewMin - min, maxOffset = viewMax - max;
    if (minOffset < -0.001f) return minOffset;
    if (maxOffset > 0.001f) return maxOffset;
    return 0.0f;
  };
  if (horizontal) offset.x = axisOffset(view.x, view.x + view.width, box.x, box.x + box.width);
  if (vertical) offset.y = axisOffset(view.y, view.y + view.height, box.y, box.y + box.height);
  return offset;
}

float ScrollView::VerticalPosition() const {
  const RectTransform* c = content.Get();
  if (!c) return 0;
  const Rect view = ViewRect();
  const Rect box = c->PlaceIn(view);
  const float range = box.height - view.height;
  if (range <= 0) return 0;
  // With a view from 0 to 100 and content 300 high, a box from -200 to 100 gives 0 / -200 = 0, and
  // one from 0 to 300 gives -200 / -200 = 1.
  return Clamp01(((view.y + view.height) - (box.y + box.height)) / -range);
}

void ScrollView::OnBeginDrag(const UiPointer& pointer) {
  RectTransform* c = content.Get();
  if (!c || !IsActiveAndEnabled()) return;
  dragging_ = true;
  velocity_ = {};
  pointerStart_ = PointerLocal(pointer.position);
  contentStart_ = c->anchoredPosition;
}

void ScrollView::OnDrag(const UiPointer& pointer) {
  RectTransform* c = content.Get();
  if (!dragging_ || !c) return;
  const Vec2 delta = PointerLocal(pointer.position) - pointerStart_;
  Vec2 position = c->anchoredPosition;
  if (horizontal) position.x = contentStart_.x + delta.x;
  if (vertical) position.y = contentStart_.y + delta.y;
  // PlaceIn still sees the old anchoredPosition, so only the difference from it is passed.
  const Vec2 offset = CalculateOffset(position - c->anchoredPosition);
  position = position + offset;
  if (movementType == Movement::Elastic) {
    const Rect view = ViewRect();
    // The position now sits exactly at the end; taking away the softened offset lets it out again.
    // A pull 100 past the end of a 1000 wide view has offset -100 and ends up about 52 past.
    if (offset.x != 0) position.x -= RubberDelta(offset.x, view.width);
    if (offset.y != 0) position.y -= RubberDelta(offset.y, view.height);
  }
  c->anchoredPosition = position;
}

void ScrollView::OnEndDrag(const UiPointer&) { dragging_ = false; }

void ScrollView::OnDisable() {
  dragging_ = false;
  velocity_ = {};
}

void ScrollView::Update() {
  RectTransform* c = content.Get();
  if (!c) return;
  const float dt = Time::UnscaledDeltaTime();
  if (dt <= 0) return;
  const Vec2 offset = CalculateOffset({0, 0});
  if (!dragging_ && (offset.x != 0 || offset.y != 0 || velocity_.x != 0 || velocity_.y != 0)) {
    Vec2 position = c->anchoredPosition;
    for (int axis = 0; axis < 2; ++axis) {
      if (!(axis == 0 ? horizontal : vertical)) {
        At(velocity_, axis) = 0;
        continue;
      }
      float& v = At(velocity_, axis);
      float& p = At(position, axis);
      if (movementType == Movement::Elastic && Get(offset, axis) != 0) {
        p = SmoothDamp(p, p + Get(offset, axis), v, elasticity, dt);
        // A slow spring loses its speed but is still pulled on later frames, because its offset is
        // not yet zero.
        if (std::abs(v) < 1) {
          v = 0;
          // Nearly home and hardly moving: rest exactly at the end.
          if (std::abs(Get(offset, axis)) < 0.5f) p = Get(c->anchoredPosition, axis) + Get(offset, axis);
        }
      } else if (inertia) {
        // Raising the rate to dt makes the slowing independent of frame rate: two half frames
        // leave the same share as one whole frame.
        v *= std::pow(decelerationRate, dt);
        if (std::abs(v) < 1) v = 0;
        p += v * dt;
      } else {
        v = 0;
      }
    }
    if (movementType == Movement::Clamped) position = position + CalculateOffset(position - c->anchoredPosition);
    c->anchoredPosition = position;
  }
  if (dragging_ && inertia && hasPrevious_) {
    const Vec2 now = c->anchoredPosition;
    const Vec2 newVelocity = (now - previousPosition_) * (1 / dt);
    // Blending evens out jittery finger movement: a 0.02 s frame takes 20% of the new speed, and
    // one of 0.1 s or more takes all of it.
    const float k = std::min(1.0f, dt * 10);
    velocity_ = velocity_ + (newVelocity - velocity_) * k;
  }
  // Recorded outside drags too, so the first sample of a new drag measures from the last frame's
  // position.
  previousPosition_ = c->anchoredPosition;
  hasPrevious_ = true;
}
