#pragma once
// Blackhole: a glow on the decoration (a sprite on child 0) brightens as the finger grows
// the enemy, and the particle system on the glow's child 1 takes a colour per difficulty.
// The enemy drifts heavily (drag 2).

#include <array>

#include "platform/math.h"
#include "gameplay/effect.h"

class SpriteRenderer;

class Blackhole : public Effect {
 public:
  Blackhole() { SkipUpdates(); }

  // Particle start colour of difficulty d in slot d - 1.
  static constexpr std::array<Color, 5> kColors = {Color{0.7019608f, 1, 0.9882353f, 1}, Color{0, 0, 1, 1},
                                                   Color{0, 1, 0, 1}, Color{1, 0.92156863f, 0.015686275f, 1},
                                                   Color{1, 0, 0, 1}};
  static constexpr float kDrag = 2;

  void BeingHeld(float value) override;
  void OnTouchEnded() override;
  void OnDeath(bool withParticles) override;

 protected:
  void Start() override;

 private:
  SpriteRenderer* glow = nullptr;
  std::array<Color, 5> colors = kColors;
};
