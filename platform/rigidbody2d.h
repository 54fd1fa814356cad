#pragma once
// A rigid body: makes its object (and the colliders on it and its children) move under
// physics. Its object owns it; the scene's Physics2D owns the Box2D body behind it, which
// is created before the next step or query and destroyed with the component.
//
// The public fields are read before every physics step, so changes take effect then.

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/weak.h"

namespace physics {
struct BodyLink;
class PhysicsWorld;
}
class Physics2D;

enum class BodyType {
  Dynamic,    // moved by forces, gravity and contacts
  Kinematic,  // moved by its velocity only; pushes dynamic bodies, ignores contacts
  Static,     // never moves under physics
};

class Rigidbody2D : public Behaviour {
 public:
  Rigidbody2D();
  ~Rigidbody2D() override;

  BodyType bodyType = BodyType::Dynamic;
  float mass = 1;               // the whole body's mass, whatever its collider sizes
  float drag = 0;               // linear damping, per second
  float angularDrag = 0.05f;    // angular damping, per second
  float gravityScale = 1;       // multiplies Physics2D::gravity
  bool freezeRotation = false;  // contacts never turn the body

  // Linear velocity in world units per second; takes effect at once.
  Vec2 velocity() const;
  void SetVelocity(Vec2 unitsPerSecond);
  // Angular velocity in degrees per second, counter-clockwise; takes effect at once, and
  // is ignored while rotation is frozen.
  float angularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class physics::PhysicsWorld;

  void Release();
  // The link, while the world it belongs to is alive.
  physics::BodyLink* LiveLink() const;

  Weak<Physics2D> physics_;
  physics::BodyLink* link_ = nullptr;  // owned by the world
  Vec2 pendingVelocity_;               // kept until the body exists
  float pendingAngularVelocity_ = 0;   // degrees per second
};
