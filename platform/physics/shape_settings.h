#pragma once
// Turns a collider and its object's world transform into the Box2D shape it stands for,
// in its body's frame: the radius or half extents grown by the world scale, the offset,
// and for a collider on a child of its rigidbody's object, the child's pose.

#include <box2d/box2d.h>

#include "platform/physics/links.h"

namespace physics {

// The settings of link's collider now; link must be bound to a body.
ShapeSettings ComputeShapeSettings(const FixtureLink& link);

// Too small to build (an object at or near scale 0).
bool IsDegenerate(const ShapeSettings& settings, ShapeKind kind);

// A fixture on body for settings, with link as its user data; settings must not be degenerate.
b2Fixture* CreateFixture(b2Body& body, FixtureLink& link, const ShapeSettings& settings);

}  // namespace physics
