#pragma once
// Decides whether two fixtures may touch: both colliders live (a fixture exists only while
// its collider is enabled on a shown object) and their layers not switched off against
// each other. It only reads: Box2D calls it inside
// a step, where nothing may be created or destroyed.

#include <box2d/box2d.h>

namespace physics {

class ContactFilter final : public b2ContactFilter {
 public:
  bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};

}  // namespace physics
