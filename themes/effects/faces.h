#pragma once
// Faces: the enemy shows its theme's expanded sprite (a face puffing up) once the finger
// has grown it past half way, and its normal sprite otherwise; a pop shows the expanded
// one. A theme without an expanded sprite for the difficulty keeps the normal sprite.

#include "gameplay/effect.h"

class Faces : public Effect {
 public:
  Faces() { SkipUpdates(); }

  void BeingHeld(float value) override;
  void OnTouchEnded() override;
  void OnDeath(bool withParticles) override;

 private:
  void Show(bool expanded);
};
