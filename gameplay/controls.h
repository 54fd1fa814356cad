#pragma once
// Controls: turns fingers into pops. Each frame it walks the touches: a finger that holds
// no enemy picks the one under it; a finger that holds one grows it (by measured pressure
// where the device reports it, by hold time elsewhere) or taps it if it is a boss; a
// finger that lifts lets it go. Growth past the threshold, or a boss's last tap, pops it.
// A pop the wave loop pays for is raised as onPop, which the scene wires to the HUD's
// rising pop-up.

#include <cstdint>
#include <map>

#include "platform/behaviour.h"
#include "platform/event.h"
#include "platform/math.h"
#include "platform/weak.h"

class Enemy;
class Game;
struct Touch;

class Controls : public Behaviour {
 public:
  // Growth is by pressure (true) or by hold time (false). Starts true for the process and
  // only ever turns false: on a device without pressure, or after 0.6 s of readings of
  // exactly 1.0 (a device that claims pressure but reports a constant).
  static bool TouchSupported() { return touchSupported_; }
  // True on every frame a finger grows an enemy; false when a touch that held one ends, and
  // when the play field goes (a scene change while a finger holds an enemy).
  static inline bool touchingEnemy = false;

  float maxEnemySize = 10;         // scale at full input
  float maxInputPressure = 6.666f; // pressure that counts as full input
  int enemyLayers = 0;             // layer mask on which fingers find enemies
  Game* game = nullptr;            // the wave loop that pays for pops; none: pops pay nothing
  // A pop the wave loop paid for, after its points counted: the reward and the enemy's
  // world position.
  Event<int32_t, Vec3> onPop;
  // Every pop by a finger, paid or not (chill mode, after a loss), bosses included.
  Event<Enemy&> onPopped;
  // A counted tap on a boss that leaves it standing.
  Event<Enemy&> onBossTap;

  // Tests and a fresh process start: growth by pressure again.
  static void ResetTouchSupportForTests() { touchSupported_ = true; }

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override { touchingEnemy = false; }

 private:
  static constexpr float kHoldSecondsToFull = 0.75f;
  static constexpr float kConstantPressureSeconds = 0.6f;

  void DetectTouches();
  void HandleHeldTouch(const Touch& touch, Weak<Enemy> held);
  void SelectUnder(const Touch& touch);
  void GrowEnemy(Enemy& enemy, float touchPressure);
  void KillEnemy(Enemy& enemy);
  void PayForPop(Enemy& enemy);

  static inline bool touchSupported_ = true;
  std::map<int, Weak<Enemy>> selectedEnemies_;
  float touchSupportedTimer_ = 0;
};
