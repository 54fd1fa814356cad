#pragma once
// Transparent: once its enemy has appeared, enemies of its kind pass through every enemy
// kind (layers 7 to 11). The switch is process-wide physics state: it holds for every
// object on those layers, beyond the enemy's life, until the play scene is next built,
// which calls RestoreEnemyLayerCollisions.

#include "gameplay/effect.h"

class Transparent : public Effect {
 public:
  static constexpr int kFirstEnemyLayer = 7;
  static constexpr int kLastEnemyLayer = 11;

  Transparent() { SkipUpdates(); }

  void OnActive() override;

  // Every pair of the enemy layers collides again.
  static void RestoreEnemyLayerCollisions();
};
