#pragma once
// Robot: a visor on the decoration (a sprite on child 0) glows from black to red as the
// finger grows the enemy, goes black on release or a silent removal and red on a pop.

#include "platform/math.h"
#include "gameplay/effect.h"

class SpriteRenderer;

class Robot : public Effect {
 public:
  Robot() { SkipUpdates(); }

  void BeingHeld(float value) override;
  void OnTouchEnded() override;
  void OnDeath(bool withParticles) override;

 protected:
  void Start() override;

 private:
  void SetEyes(Color color);
  SpriteRenderer* eyes = nullptr;
};
