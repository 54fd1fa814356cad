#pragma once
// BackPress: what the device's back control does in a scene (Escape on a keyboard, a
// phone's back key or gesture). In a frame with a back press it clicks the first of its
// controls that a finger could press right now (shown, usable and not covered, so a
// pop-up's own control wins over what lies under it, and nothing is pressed under a
// leaving cover); when none of them can be pressed it runs its fallback. The scene
// builder lists the controls, topmost first. One per scene, owned by its object.

#include <functional>
#include <vector>

#include "platform/behaviour.h"

class Button;

class BackPress : public Behaviour {
 public:
  std::vector<Button*> controls;
  std::function<void()> fallback;

  // What one back press does: the click or the fallback.
  void Press();

 protected:
  void Update() override;
};
