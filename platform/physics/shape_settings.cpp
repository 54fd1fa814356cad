/*
 * Measures a collider against its own object and its body's object, then builds a Box2D fixture
 * from the numbers. ComputeShapeSettings reads the current poses afresh on each call, and
 * CreateFixture uses its result unchanged, so the IsDegenerate check belongs between the two.
 */
#include "platform/physics/shape_settings.h"

#include <cmath>

#include "platform/collider2d.h"
#include "platform/object.h"

namespace physics {

namespace {

Vec2 Rotated(Vec2 v, float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// Sizes count by magnitude, so mirroring never makes them negative. A circle stays round by taking
// the larger axis: radius 0.5 at scale (1, -3) gives 1.5. A box of size (2, 1) at scale (-3, 2)
// gives (3, 1). The casts rely on link.kind matching the collider's real type.
Vec2 HalfExtents(const FixtureLink& link, Vec3 worldScale) {
  const float sx = std::fabs(worldScale.x), sy = std::fabs(worldScale.y);
  if (link.kind == ShapeKind::Circle) {
    const float radius = static_cast<const CircleCollider2D&>(*link.collider).radius;
    return {std::fabs(radius) * std::max(sx, sy), 0};
  }
  const Vec2 size = static_cast<const BoxCollider2D&>(*link.collider).size;
  return {std::fabs(size.x) * sx * 0.5f, std::fabs(size.y) * sy * 0.5f};
}

}  // namespace

ShapeSettings ComputeShapeSettings(const FixtureLink& link) {
  const Collider2D& collider = *link.collider;
  const Object& object = collider.object();
  const Vec3 scale = object.parent() ? object.LossyScale() : object.localScale();
  ShapeSettings settings;
  settings.halfExtents = HalfExtents(link, scale);
  settings.friction = collider.material.friction;
  settings.restitution = collider.material.bounciness;
  settings.sensor = collider.isTrigger;
  // The scale keeps its sign here, so a mirrored object carries its offset to the other side.
  settings.center = {collider.offset.x * scale.x, collider.offset.y * scale.y};
  const Object* bodyObject = link.body->object;
  if (bodyObject != &object) {
    // A collider on a child of its rigidbody's object: place it by the child's pose.
    const float bodyRadians = bodyObject->WorldRotationZ() * kDegreesToRadians;
    const float relative = object.WorldRotationZ() * kDegreesToRadians - bodyRadians;
    const Vec2 fromBody = object.Position().xy() - bodyObject->Position().xy();
    // Undoing the body's rotation brings the world distance into its frame: with the body turned
    // 90 degrees, a child 2 units above it lies at (2, 0).
    settings.center = Rotated(fromBody, -bodyRadians) + Rotated(settings.center, relative);
    settings.angleRadians = relative;
  }
  return settings;
}

bool IsDegenerate(const ShapeSettings& settings, ShapeKind kind) {
  // The negated comparison also rejects NaN, which a plain less-than would let through.
  if (kind == ShapeKind::Circle) return !(settings.halfExtents.x >= kMinExtentUnits);
  return !(settings.halfExtents.x >= kMinExtentUnits && settings.halfExtents.y >= kMinExtentUnits);
}

b2Fixture* CreateFixture(b2Body& body, FixtureLink& link, const ShapeSettings& settings) {
  b2CircleShape circle;
  b2PolygonShape box;
  b2FixtureDef def;
  if (link.kind == ShapeKind::Circle) {
    circle.m_radius = settings.halfExtents.x;
    circle.m_p.Set(settings.center.x, settings.center.y);
    def.shape = &circle;
  } else {
    box.SetAsBox(settings.halfExtents.x, settings.halfExtents.y, b2Vec2(settings.center.x, settings.center.y), settings.angleRadians);
    def.shape = &box;
  }
  // Unit density: the body's mass is set from Rigidbody2D::mass afterwards.
  def.density = 1;
  def.friction = settings.friction;
  def.restitution = settings.restitution;
  def.isSensor = settings.sensor;
  // The fixture keeps the link's address, so the link must not move while the fixture exists.
  def.userData.pointer = reinterpret_cast<uintptr_t>(&link);
  return body.CreateFixture(&def);
}

}  // namespace physics
