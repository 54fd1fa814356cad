/*
 * Converts a pointer's place in the fill area to a value, and the value to anchors for the fill
 * and the handle. Touches go through SetValue, which tells the listeners; the rects follow when
 * Prepare runs, which also clamps a directly written value without telling them.
 */
#include "platform/ui/slider.h"

#include "platform/object.h"
#include "platform/ui/ui_layout.h"

void Slider::SetValue(float v) {
  v = Clamp01(v);
  if (v == value) return;
  value = v;
  // Iterates over a copy, so a listener may add or remove listeners during the call.
  for (const auto& listener : std::vector(onValueChanged)) listener(value);
}

void Slider::Prepare(RectTransform&) {
  value = Clamp01(value);
  const bool vertical = direction == Direction::BottomToTop;
  if (RectTransform* fill = fillRect.Get()) {
    fill->anchorMin = {0, 0};
    fill->anchorMax = vertical ? Vec2{1, value} : Vec2{value, 1};
  }
  if (RectTransform* handle = handleRect.Get()) {
    // Equal anchors along the sliding axis pin the handle to one point, 0.25 being a quarter of
    // the way.
    handle->anchorMin = vertical ? Vec2{0, value} : Vec2{value, 0};
    handle->anchorMax = vertical ? Vec2{1, value} : Vec2{value, 1};
  }
}

void Slider::FollowPointer(const UiPointer& pointer) {
  if (!interactable || !IsActiveAndEnabled() || !UiLayout::GroupsInteractable(object())) return;
  // The fill area is the fill rect's parent when there is one, else the slider itself.
  const RectTransform* area = nullptr;
  if (RectTransform* fill = fillRect.Get(); fill && fill->object().parent())
    area = fill->object().parent()->GetBehaviour<RectTransform>();
  if (!area) area = object().GetBehaviour<RectTransform>();
  if (!area || !area->laidOut()) return;
  const Rect r = area->ScreenRect();
  if (direction == Direction::BottomToTop)
    SetValue(r.height > 0 ? (pointer.position.y - r.y) / r.height : 0);
  else
    SetValue(r.width > 0 ? (pointer.position.x - r.x) / r.width : 0);
}
