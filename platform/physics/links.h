#pragma once
// The records that tie components to Box2D: a BodyLink per b2Body (a Rigidbody2D's, or the
// static body of a collider without one) and a FixtureLink per active collider. The
// PhysicsWorld owns them; components keep a pointer while the world is alive.

#include <box2d/box2d.h>

#include <cstdint>

#include "platform/math.h"
#include "platform/rigidbody2d.h"

class Collider2D;
class Object;

namespace physics {

struct FixtureLink;

enum class ShapeKind { Circle, Box };

// Below this (world units) a shape is not built: an object at scale 0 has no collider.
constexpr float kMinExtentUnits = 0.001f;

// What a fixture is built from, in its body's frame and world units. A fixture is rebuilt
// when the settings worked out before a step differ from those it was built from.
struct ShapeSettings {
  Vec2 center;              // in the body's frame
  Vec2 halfExtents;         // a circle's radius is x
  float angleRadians = 0;   // relative to the body (boxes on a child object)
  float friction = 0;
  float restitution = 0;
  bool sensor = false;
  friend bool operator==(const ShapeSettings&, const ShapeSettings&) = default;
};

// The rigidbody settings last handed to Box2D.
struct AppliedSettings {
  BodyType type = BodyType::Dynamic;
  float mass = 1;
  float drag = 0;
  float angularDrag = 0;
  float gravityScale = 1;
  bool freezeRotation = false;
  friend bool operator==(const AppliedSettings&, const AppliedSettings&) = default;
};

struct BodyLink {
  Object* object = nullptr;
  Rigidbody2D* rigidbody = nullptr;  // null: the static body of one collider without a rigidbody
  b2Body* body = nullptr;            // null until the next Prepare creates it
  Vec2 writtenPosition;              // the object's world position as last written or read
  float writtenRotationDegrees = 0;
  bool enabled = true;               // false while its object is hidden or the rigidbody disabled
  bool massDirty = false;
  bool removed = false;              // its component is gone; dropped at the next compaction
  AppliedSettings applied;
  // For the choice of continuous collision, worked out when the shapes change: the smallest
  // radius among its solid circles (0 when it has a solid box: a box may always need it;
  // infinite without solid shapes), and how far its circles' centres lie from its centre of
  // mass, which turning moves them by.
  float tunnelRadius = 0;
  float turnReach = 0;
  FixtureLink* firstFixture = nullptr;  // the colliders attached to this body, a list through
                                        // FixtureLink::nextOnBody (no vector: one cache line less)
};

struct FixtureLink {
  Collider2D* collider = nullptr;
  ShapeKind kind = ShapeKind::Circle;
  BodyLink* body = nullptr;  // the body it is attached to, null while unbound
  FixtureLink* nextOnBody = nullptr;
  const Object* parentSeen = nullptr;  // its object's parent when bound: a new parent may
                                       // mean another rigidbody
  bool ownsBody = false;     // body is this collider's own static body
  bool bound = false;        // false: find its body again at the next Prepare
  bool removed = false;      // its collider is gone; dropped at the next compaction
  bool queued = false;       // in the world's list of colliders to bind
  b2Fixture* fixture = nullptr;  // null while unbound or degenerate (zero scale)
  ShapeSettings built;
  int layer = 0;             // the object's layer, as the contact filter sees it
};

}  // namespace physics
