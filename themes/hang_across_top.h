#pragma once
// HangAcrossTop: keeps a theme's banner object (Carnival's bunting) hung across the top of
// the play field at any screen shape: its top edge just under the HUD's top strip (cash,
// pause, wave title and bars, measured on the HUD's canvas from the safe area's top; in a
// scene without a HUD, from the safe area's top itself), and
// its sprite repeated side by side, at the size the template gives it, until it reaches
// both edges of the view. The Mask effect adds it to the extra object it places. Owned by
// that object.

#include <vector>

#include "platform/behaviour.h"

class Object;
class SpriteRenderer;

class HangAcrossTop : public Behaviour {
 public:
  // Canvas units (of the 1080 x 1920 reference) from the safe area's top to the banner's
  // top edge: below the HUD's top strip, whose bars end 396 units down.
  float belowSafeTopUnits = 424;

  // Copies of the sprite now drawn beside the object's own, for tests.
  int SideCopies() const { return static_cast<int>(copies_.size()); }

 protected:
  void Start() override { Hang(); }
  void Update() override { Hang(); }

 private:
  void Hang();
  void Repeat(const SpriteRenderer& sprite, int perSide);

  std::vector<Object*> copies_;  // children of the object, left and right in turn
};
