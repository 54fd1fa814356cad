#pragma once
// Spawner: fills the play field. While enabled it creates enemies of the first kind at a
// steady rate, up to a cap that follows from the visible area; a new enemy that lands on a
// resting one of its kind merges with it, once it has appeared, into one of the next kind,
// and merging can climb kind after kind. It also creates the bosses of a boss wave and
// clears the field. Enemies are children of enemyHolder, which lies under the spawner.
//
// The field is the main camera's view at the screen's current size. It is measured again
// whenever the screen has changed size since the last measurement (the real output size
// arrives only with the first frame; a window can be resized mid-run), before anything is
// placed, so spawns and bosses always cover the whole view that the player sees.

#include <cstdint>
#include <vector>

#include "gameplay/enemy_type.h"
#include "platform/behaviour.h"
#include "platform/event.h"

class Enemy;
class EnemyDresser;
class Object;

class Spawner : public Behaviour {
 public:
  float enemySpawnDelay = 1;        // base seconds between spawns
  int32_t maxEnemyEntities = 23;    // no spawn while the holder has this many children
  Object* enemyHolder = nullptr;    // parent of every enemy made here; on or under this object
  EnemyDresser* themes = nullptr;   // dresses each new enemy (the scene's Themes)
  std::vector<EnemyType> enemyTypes;  // merge order; bosses are kinds 1 to 4
  bool calculateMaxEntites = true;  // work the cap out from the visible area

  // Starts one spawn now, as the timer does: a kind-0 enemy and its merge test.
  void Spawn() { StartRoutine(SpawnEnemy()); }
  // Creates bossNumber bosses (1 to 4) of kind 5 - bossNumber, each popped by health taps.
  void SpawnBossLevel(int32_t bossNumber, int32_t health);
  // Each boss once it is made and dressed (the HUD shows its taps left over it).
  Event<Enemy&> onBoss;
  // Stops every pending spawn and merge, and removes every enemy silently.
  void KillAllEnemies();

  float HalfScreenWidth() const { return halfScreenWidth_; }
  float HalfScreenHeight() const { return halfScreenHeight_; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  struct MergeState;

  // Measures the view if the screen changed size since the last measurement.
  void FollowScreen();
  void MeasureVisibleArea();
  void KeepEnemiesInView() const;
  Enemy* CreateEnemy(int kind, Vec3 position);
  Vec3 RandomPlace() const;
  Routine SpawnEnemy();

  float timer_ = 0;
  float halfScreenWidth_ = 0;
  float halfScreenHeight_ = 0;
  bool measured_ = false;
  unsigned measuredScreenVersion_ = 0;
};
