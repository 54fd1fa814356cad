#pragma once
// A pressable UI control with a click event. Clicking a button that is hidden or disabled
// does nothing; pointer hit testing that calls Click comes with the UI canvas.

#include "platform/behaviour.h"
#include "platform/ui_event.h"

class Button : public Behaviour {
 public:
  Button() { SkipUpdates(); }

  UiEvent onClick;
  bool interactable = true;

  // A click by the player: runs the click listeners when the button can be pressed.
  void Click();
};
