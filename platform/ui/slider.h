#pragma once
// A bar with a value in [0, 1]: its fill rect spans that share of the fill area (the fill
// rect's parent), from the left or from the bottom, and a handle, if any, stands at the
// value. Writing value is enough; the fill follows at the next layout. An interactable
// slider also takes touches: pressing or dragging sets the value under the finger.

#include <functional>
#include <vector>

#include "platform/ui/graphic.h"
#include "platform/weak.h"

class Slider : public Behaviour, public UiPointerHandler, public UiLayoutController {
 public:
  enum class Direction { LeftToRight, BottomToTop };

  Slider() { SkipUpdates(); }

  float value = 0;
  Weak<RectTransform> fillRect;
  Weak<RectTransform> handleRect;
  Direction direction = Direction::LeftToRight;
  bool interactable = true;
  // Called with the new value when a touch changes it.
  std::vector<std::function<void(float)>> onValueChanged;

  // Sets the value (clamped) and tells the listeners when it changed.
  void SetValue(float v);

  bool TakesPress() const override { return interactable; }
  bool TakesDrag() const override { return interactable; }
  void OnPointerDown(const UiPointer& pointer) override { FollowPointer(pointer); }
  void OnBeginDrag(const UiPointer& pointer) override { FollowPointer(pointer); }
  void OnDrag(const UiPointer& pointer) override { FollowPointer(pointer); }
  void Prepare(RectTransform& self) override;

 private:
  void FollowPointer(const UiPointer& pointer);
};
