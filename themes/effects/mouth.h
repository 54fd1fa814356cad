#pragma once
// Mouth: the decoration (child 0) is a mouth that opens with the finger's progress, shuts
// on release or a silent removal and gapes wide on a pop.

#include "platform/object.h"
#include "platform/weak.h"
#include "gameplay/effect.h"

class Mouth : public Effect {
 public:
  Mouth() { SkipUpdates(); }

  Weak<Object> mouth;  // child 0 of the enemy

  void BeingHeld(float value) override;
  void OnTouchEnded() override;
  void OnDeath(bool withParticles) override;

 protected:
  void Start() override;
};
