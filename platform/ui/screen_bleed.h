#pragma once
// ScreenBleed: a layout controller for a background or a full-width bar that lies inside a
// safe-area panel but must reach the screen's edges (under a notch, a rounded corner and a
// home bar). Each layout it stretches its own rect over its parent and past it on the
// chosen sides by the canvas's safe-area insets there, so a parent whose edge is the safe
// area's edge hands the background on to the screen's edge. Owned by its object, like any
// behaviour; it finds its canvas when it wakes.

#include "platform/behaviour.h"
#include "platform/ui/graphic.h"

class Canvas;

class ScreenBleed : public Behaviour, public UiLayoutController {
 public:
  ScreenBleed() { SkipUpdates(); }

  bool left = true, bottom = true, right = true, top = true;

  void Prepare(RectTransform& self) override;

 protected:
  void Awake() override;

 private:
  Canvas* canvas_ = nullptr;  // an ancestor's, so it outlives this behaviour
};
