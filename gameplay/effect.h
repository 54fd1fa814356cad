#pragma once
// An effect: the small behaviour a theme attaches to each of its enemies by class name.
// The enemy drives it through four calls; each does nothing here, so an effect overrides
// only what it reacts to. An enemy has at most one effect, on its own object, and starts
// before it in the same frame (the enemy sets `enemy` in its start step). It lives beside
// the enemy because the enemy is what calls it; the effects themselves are the themes'
// (themes/effects/).

#include "platform/behaviour.h"

class Enemy;

class Effect : public Behaviour {
 public:
  Enemy* enemy = nullptr;  // set by the enemy when it starts; the effect lives on its object

  // Once, when the enemy has appeared: collider on and its init callback run.
  virtual void OnActive() {}
  // Each frame a finger grows the enemy, and on each counted boss tap: how far it has
  // grown, 0 at its start size to 1 at its popping size.
  virtual void BeingHeld(float /*value*/) {}
  // The finger let go (not for dead enemies or bosses).
  virtual void OnTouchEnded() {}
  // First thing when the enemy dies; withParticles is true for a pop by the player.
  virtual void OnDeath(bool /*withParticles*/) {}
};
