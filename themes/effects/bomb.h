#pragma once
// Bomb: the enemy's own sprite heats from white to red as the finger grows it; a release
// cools it to white (not its difficulty tint), a pop leaves it red.

#include "platform/math.h"
#include "gameplay/effect.h"

class SpriteRenderer;

class Bomb : public Effect {
 public:
  Bomb() { SkipUpdates(); }

  void BeingHeld(float value) override;
  void OnTouchEnded() override;
  void OnDeath(bool withParticles) override;

 protected:
  void Start() override;

 private:
  Color c = Color::Red();
  SpriteRenderer* sr = nullptr;
};
