#pragma once
// Bubble: every frame the enemy's hue drifts along a sine of game time (soft pastels:
// saturation 0.5, value 1) and the enemy turns slowly about its own axis, each enemy from
// its own random phase and in its own direction. At time scale 0 both stand still.

#include "gameplay/effect.h"

class SpriteRenderer;

class Bubble : public Effect {
 public:
  float rotationSpeed = 10;  // degrees per second
  float colorSpeed = 1;

 protected:
  void Start() override;
  void Update() override;

 private:
  float colorTime = 0;
  float colorOffset = 0;
  float rotationDirection = 1;
  SpriteRenderer* sr = nullptr;
};
