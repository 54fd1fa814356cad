/*
 * Ties the component to its Box2D body through a link that Awake gets from the scene's physics
 * world. Velocity calls reach the body once it exists; before that they work on the pending
 * values. OnEnable and OnDisable switch the body on and off, and Release hands the link back.
 */
#include "platform/rigidbody2d.h"

#include "platform/physics/physics_world.h"
#include "platform/physics/world_access.h"
#include "platform/physics2d.h"
#include "platform/scene.h"

namespace {
constexpr float kRadiansToDegrees = 180.0f / 3.14159265358979323846f;
}

Rigidbody2D::Rigidbody2D() { SkipUpdates(); }

Rigidbody2D::~Rigidbody2D() { Release(); }

// The world owns the link, so link_ may dangle once physics_ has expired; going through here
// yields null instead.
physics::BodyLink* Rigidbody2D::LiveLink() const { return physics_ ? link_ : nullptr; }

void Rigidbody2D::Awake() {
  Physics2D& physics = Physics2D::Of(scene());
  physics_ = &physics;
  link_ = physics::WorldAccess::Of(physics).AddRigidbody(*this);
}

void Rigidbody2D::OnEnable() {
  if (physics::BodyLink* link = LiveLink()) physics::WorldAccess::Of(*physics_).SetBodyEnabled(*link, true);
}

void Rigidbody2D::OnDisable() {
  if (physics::BodyLink* link = LiveLink()) physics::WorldAccess::Of(*physics_).SetBodyEnabled(*link, false);
}

void Rigidbody2D::OnDestroy() { Release(); }

void Rigidbody2D::Release() {
  if (physics::BodyLink* link = LiveLink()) physics::WorldAccess::Of(*physics_).RemoveRigidbody(link);
  // OnDestroy and the destructor both come here; clearing the link makes the second call do
  // nothing.
  link_ = nullptr;
}

Vec2 Rigidbody2D::velocity() const {
  const physics::BodyLink* link = LiveLink();
  // A link can exist before its body, so both are tested.
  if (!link || !link->body) return pendingVelocity_;
  const b2Vec2 v = link->body->GetLinearVelocity();
  return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vec2 unitsPerSecond) {
  pendingVelocity_ = unitsPerSecond;
  if (const physics::BodyLink* link = LiveLink(); link && link->body)
    link->body->SetLinearVelocity(b2Vec2(unitsPerSecond.x, unitsPerSecond.y));
}

float Rigidbody2D::angularVelocity() const {
  const physics::BodyLink* link = LiveLink();
  if (!link || !link->body) return pendingAngularVelocity_;
  return link->body->GetAngularVelocity() * kRadiansToDegrees;
}

// Box2D works in radians: 180 degrees per second is passed on as about 3.14.
void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  pendingAngularVelocity_ = degreesPerSecond;
  if (freezeRotation) return;
  if (const physics::BodyLink* link = LiveLink(); link && link->body)
    link->body->SetAngularVelocity(degreesPerSecond * kDegreesToRadians);
}
