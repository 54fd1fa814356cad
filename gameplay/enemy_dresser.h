#pragma once
// EnemyDresser: what dresses each enemy the spawner creates (sprite, tint, effect,
// decoration, explosion, physics settings). The model owns the contract; themes' Themes
// implements it. The scene sets Spawner::themes to the dresser it builds.

class Enemy;

class EnemyDresser {
 public:
  virtual ~EnemyDresser() = default;

  // Dresses enemy; must run right after the enemy is created and placed, before it starts.
  virtual void AddTheme(Enemy& enemy) = 0;
};
