#pragma once
// The Box2D world behind a scene's Physics2D, for the engine's own physics code and the
// benchmarks that compare it with bare Box2D. Not part of the game-facing headers.

#include "platform/physics/physics_world.h"
#include "platform/physics2d.h"

namespace physics {

struct WorldAccess {
  static PhysicsWorld& Of(Physics2D& physics) { return *physics.world_; }
};

}  // namespace physics
