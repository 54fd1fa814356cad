#pragma once
// Colliders: the shapes of an object for contacts and queries. Its object owns a collider;
// the scene's Physics2D owns the Box2D fixture behind it. A collider belongs to the nearest
// Rigidbody2D on its object or a parent; without one it is a static body (a wall).
//
// Sizes are in the object's local units and follow its world scale (checked before every
// step and query). The public fields are read then too, so changes take effect at once.
// A disabled collider, or one on a hidden object, neither collides nor is found.

#include <cstdint>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/physics2d.h"

class Rigidbody2D;
namespace physics {
struct FixtureLink;
class PhysicsWorld;
}

class Collider2D : public Behaviour {
 public:
  ~Collider2D() override;

  PhysicsMaterial2D material;
  Vec2 offset;             // the shape's centre in the object's local units
  bool isTrigger = false;  // overlaps other bodies without pushing them; still found by queries

  // The Rigidbody2D on this object or the nearest parent that has one; nullptr: static.
  Rigidbody2D* attachedRigidbody() const;

  // Stable creation order of colliders in the process, used to order query results.
  uint64_t serial() const { return serial_; }

 protected:
  Collider2D();
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class physics::PhysicsWorld;

  void Release();

  static inline uint64_t nextSerial_ = 1;

  Weak<Physics2D> physics_;
  physics::FixtureLink* link_ = nullptr;  // owned by the world while the collider is active
  uint64_t serial_;
};

class CircleCollider2D : public Collider2D {
 public:
  // In local units; the world radius is radius × max(|world scale x|, |world scale y|).
  float radius = 0.5f;
};

class BoxCollider2D : public Collider2D {
 public:
  // Full width and height in local units, scaled by the world scale.
  Vec2 size{1, 1};
  void SetSize(Vec2 localSize) { size = localSize; }
};
