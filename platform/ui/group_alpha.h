#pragma once
// Alpha for a whole subtree: every graphic under the object is drawn with its colour's
// alpha times this alpha times the group alphas above it. With blocksTouches off nothing
// in the subtree takes touches (they fall through to what lies beneath, or to gameplay);
// with interactable off its controls show their disabled look and ignore presses.

#include "platform/behaviour.h"

class GroupAlpha : public Behaviour {
 public:
  GroupAlpha() { SkipUpdates(); }

  float alpha = 1;
  bool blocksTouches = true;
  bool interactable = true;
};

// Clips the object's children to its rect (a scroll view does this itself).
class UiClipper {
 public:
  virtual ~UiClipper() = default;
};

class RectMask : public Behaviour, public UiClipper {
 public:
  RectMask() { SkipUpdates(); }
};
