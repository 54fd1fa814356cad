#pragma once
// The Box2D world of one scene and the links between its bodies and the components. The
// scene's Physics2D owns it. Components register here; everything that touches Box2D
// (creating bodies and fixtures, following transforms, scales and settings) happens in
// Prepare, which runs before every step and every query, never inside a step.

#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "platform/physics/contact_filter.h"
#include "platform/physics/links.h"
#include "platform/physics2d.h"

class Collider2D;
class Rigidbody2D;

namespace physics {

class ParentFrame;

// Solver passes per step. Six velocity passes (Box2D's examples use six, its manual
// suggests eight) settle a pile of enemies as closely as eight do and make a crowded
// field's step about a tenth cheaper; a knock along a row of touching bodies spreads over
// the row a little differently. Three position passes, as Box2D suggests: with fewer, the
// overlap left by a growing enemy takes longer to push apart.
constexpr int kVelocityIterations = 6;
constexpr int kPositionIterations = 3;

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // --- Registration by the components (never during a step) ---
  // A body for rigidbody, created at the next Prepare.
  BodyLink* AddRigidbody(Rigidbody2D& rigidbody);
  // Destroys the body; its colliders find another body at the next Prepare.
  void RemoveRigidbody(BodyLink* link);
  void SetBodyEnabled(BodyLink& link, bool enabled);
  // A fixture for collider, bound to its body at the next Prepare.
  FixtureLink* AddCollider(Collider2D& collider);
  void RemoveCollider(FixtureLink* link);

  // --- The step ---
  // Applies what game code changed since the last step: new and rebound colliders,
  // moved objects (teleports), scales, shape fields, rigidbody settings, layers.
  void Prepare(Vec2 gravity);
  void Step(float dtSeconds);
  // Writes the moving bodies' positions and rotations back to their objects.
  void WriteBack();

  // --- Queries (queries.cpp); call Prepare first ---
  std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 direction, float distance, int layerMask);
  RaycastHit2D CircleCast(Vec2 origin, float radius, Vec2 direction, float distance, int layerMask);

  b2World& box2d() { return world_; }

 private:
  void Compact();
  void CreateBody(BodyLink& link);
  void SyncSettings(BodyLink& link);
  void SyncTransform(BodyLink& link, ParentFrame& frame);
  void ApplyMass(BodyLink& link);
  void MeasureForTunnelling(BodyLink& link);
  bool MayTunnel(float dtSeconds) const;
  void UnbindSubtree(Object& object);
  void QueueBind(FixtureLink& link);
  void BindQueued();
  void Bind(FixtureLink& link);
  void Unbind(FixtureLink& link);
  void SyncShape(FixtureLink& link);
  void Refilter(FixtureLink& link);
  void BuildFixture(FixtureLink& link, const ShapeSettings& settings);
  void WakeAround(b2Fixture& fixture);
  void DestroyBody(BodyLink& link);
  BodyLink& NewBodyLink(Object& object, Rigidbody2D* rigidbody);
  void EnsureUnlocked() const;

  // Queries
  std::vector<RaycastHit2D> PointHits(Vec2 point, int layerMask);
  std::vector<RaycastHit2D> RayHits(Vec2 origin, Vec2 direction, float distance, int layerMask);

  ContactFilter filter_;  // before world_, which points at it
  b2World world_;
  // Removed links stay (flagged) until the compaction at the end of a Prepare, so pointers
  // queued between two Prepares never dangle.
  std::vector<std::unique_ptr<BodyLink>> bodies_;  // creation order
  std::vector<std::unique_ptr<FixtureLink>> colliders_;
  std::vector<BodyLink*> newBodies_;               // rigidbodies whose body is still to create
  std::vector<FixtureLink*> toBind_;               // new colliders and those whose body went
  std::vector<BodyLink*> massDirty_;               // bodies whose shapes or mass changed
  size_t deadBodies_ = 0;
  size_t deadColliders_ = 0;
  uint64_t layerGeneration_;
  Vec2 gravity_;
};

// Whether collider may be found by a query under layerMask.
bool Queryable(const Collider2D& collider, int layerMask);

}  // namespace physics
