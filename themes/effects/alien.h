#pragma once
// Alien: eyes on the decoration (a sprite on child 0) light up as the finger grows the
// enemy, stay lit through a pop and go dark on a release or a silent removal.

#include "gameplay/effect.h"

class SpriteRenderer;

class Alien : public Effect {
 public:
  Alien() { SkipUpdates(); }

  void BeingHeld(float value) override;
  void OnTouchEnded() override;
  void OnDeath(bool withParticles) override;

 protected:
  void Start() override;

 private:
  SpriteRenderer* alienEyes = nullptr;  // on the enemy's own decoration, which outlives the effect
};
