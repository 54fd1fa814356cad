#pragma once
// Noise: the enemy's own sprite blends to a fresh random colour every fifth of a second of
// game time, starting with a blend from white to blue; its alpha is left to whoever sets it
// (the death fade). At time scale 0 the colour stands still.

#include "platform/math.h"
#include "gameplay/effect.h"

class SpriteRenderer;

class Noise : public Effect {
 protected:
  void Start() override;
  void Update() override;

 private:
  Color colorStart;
  Color colorEnd;
  float i = 0;
  SpriteRenderer* sr = nullptr;
};
