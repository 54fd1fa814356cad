#pragma once
// The theme gallery (--demo themes): every theme that dresses enemies gets one row on its
// own background, with its enemies of all five difficulties twice: resting on the left
// and held at a fixed grow value on the right, so each effect's held look shows beside
// its resting one. The shop's first theme is the bottom row and its last the top, under
// the strip where the last theme's extra object hangs.

#include "platform/behaviour.h"

class Enemy;
class Scene;
struct GameContent;

// Holds one gallery enemy as a finger would, every frame, at a fixed grow value.
class GalleryHold : public Behaviour {
 public:
  static constexpr float kHeldValue = 0.8f;

  Enemy* enemy = nullptr;  // on the same object
  float value = kHeldValue;

 protected:
  void Update() override;
};

void BuildThemeGallery(Scene& scene, const GameContent& content);
