#pragma once
// The demo scene: the engine end to end. Twelve enemy sprites bounce, spin and glow in a
// field walled at the edges of the visible area, over the background; wherever a finger
// lands a particle burst goes off with a pop. The scene owns every object; scenes.cpp
// registers the builder with the content loaded once at start.

#include <array>
#include <memory>

#include "platform/audio/audio_clip.h"
#include "platform/behaviour.h"
#include "platform/sprite.h"

struct DemoContent {
  static constexpr int kEnemyKinds = 5;

  SpriteRef background;
  SpriteRef backgroundTile;
  std::array<SpriteRef, kEnemyKinds> enemies;  // enemy_1 .. enemy_5
  SpriteRef particle;
  std::shared_ptr<const AudioClip> pop;

  // Loads the demo's files from the content folder. Throws std::runtime_error("<file>:
  // <reason>") for a missing or unreadable one.
  static DemoContent Load();
};

// One bouncing body. It keeps moving: a body slowed below kMinSpeed by its collisions is
// brought back up to it, so the demo never settles.
class DemoBody : public Behaviour {
 public:
  static constexpr float kMinSpeed = 1.0f;  // units per second
  static constexpr float kMaxSpeed = 5.0f;

  int index = 0;  // creation order, 0 to 11
  int kind = 0;   // which enemy sprite, 0 to 4

 protected:
  void Update() override;
};

void BuildDemoScene(class Scene& scene, const DemoContent& content);
