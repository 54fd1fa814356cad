#pragma once
// Enemy: one poppable object on the play field. It is created invisible and untouchable,
// grows into view, drifts and spins under physics, is grown by a finger or tapped if it is
// a boss, tells its theme's effect about each of these moments, and ends with a short
// shrink-and-fade: popped (with sound and explosion) or removed silently.
// The enemy's object carries a collider, a rigid body and a sprite renderer.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/behaviour.h"
#include "platform/template.h"
#include "platform/weak.h"

class Collider2D;
class Effect;
class Rigidbody2D;
class SpriteRenderer;
struct Theme;

class Enemy : public Behaviour {
 public:
  Enemy() { SkipUpdates(); }

  const int64_t id = ++lastId_;   // names it in the run trace
  int kind = 0;                   // index in the spawner's enemy types; set by the spawner

  float thresholdSize = 5;        // scale above which a held enemy pops
  int32_t difficulty = 1;         // rank of the kind, from 1
  int32_t score = 1;              // wave points of a pop
  bool isBoss = false;            // tapped, not held
  bool bossClicked = false;       // a tap was counted for the touch in progress
  int32_t bossThresholdClicks = 5;
  int32_t bossClickedNum = 0;
  float startSize = 1;            // normal scale on every axis
  float maxRandomVelocity = 2;    // units per second on each axis at start
  float maxRandomAngularVelocity = 2;
  std::function<void()> onInit;   // run once it has appeared
  TemplateRef enemyExplosionPrefab;
  std::string popSound = "pop";   // sound registry name played on a pop; the theme's sound
  // Played in place of popSound when a boss pops, whose explosion is also bigger.
  static inline const std::string kBossPopSound = "boss_pop";
  float deathDuration = 0.3f;     // game seconds of the death animation
  bool dead = false;
  bool beingHeld = false;
  // The theme that dressed it (shared, outlives the scene); what it holds is the themes'
  // business: the enemy itself plays only the popSound the theme gave it.
  const Theme* theme = nullptr;
  SpriteRenderer* sr = nullptr;   // its own sprite renderer
  float heldDuration = 0;         // seconds held during the current touch
  Weak<Collider2D> col;           // its own collider; an effect may replace it

  // One frame of being held, or one counted tap.
  void BeingHeld();
  // One counted tap on a boss.
  void ClickBoss();
  // The finger that held it has lifted.
  void OnTouchEnded();
  // Dies: withParticles for a pop by the player (sound and explosion).
  void Die(bool withParticles);

  // The effect found when it started, if the theme gave it one.
  Effect* effect() const { return effect_.Get(); }
  // The appear tween's end: collider on, onInit, the effect's OnActive.
  void Appeared();

 protected:
  void Awake() override;
  void Start() override;

 private:
  Routine DeathAnimation(float duration);
  float GrownFraction() const;

  Rigidbody2D* rb_ = nullptr;
  Weak<Effect> effect_;
  static inline int64_t lastId_ = 0;
};
