/*
 * Forwards layer rules to a process-wide table, and queries and steps to the Box2D world of one
 * scene. Both queries and steps call Prepare first, which is how they pick up gravity and the
 * changes made by game code.
 */
#include "platform/physics2d.h"

#include <stdexcept>

#include "platform/engine.h"
#include "platform/physics/layer_table.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/world_access.h"

namespace {

// Throws before the table is touched, so a bad second layer leaves the pair's setting as it was.
void CheckLayer(int layer) {
  if (layer < 0 || layer >= physics::LayerTable::kLayerCount) throw std::out_of_range("layer must lie in 0..31");
}

physics::PhysicsWorld& CurrentWorld() {
  Physics2D& physics = Physics2D::Of(Engine::Current().scene());
  physics::PhysicsWorld& world = physics::WorldAccess::Of(physics);
  world.Prepare(physics.gravity);
  return world;
}

}  // namespace

Physics2D::Physics2D(Scene&) : world_(std::make_unique<physics::PhysicsWorld>()) {}

// Defined here because unique_ptr needs the complete PhysicsWorld to delete it, and the header
// only declares that type.
Physics2D::~Physics2D() = default;

void Physics2D::IgnoreLayerCollision(int a, int b, bool ignore) {
  CheckLayer(a);
  CheckLayer(b);
  physics::LayerTable::SetIgnored(a, b, ignore);
}

bool Physics2D::GetIgnoreLayerCollision(int a, int b) {
  CheckLayer(a);
  CheckLayer(b);
  return physics::LayerTable::Ignored(a, b);
}

void Physics2D::ResetLayerCollisions() { physics::LayerTable::Reset(); }

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vec2 origin, Vec2 direction, float distance, int layerMask) {
  return CurrentWorld().RaycastAll(origin, direction, distance, layerMask);
}

RaycastHit2D Physics2D::CircleCast(Vec2 origin, float radius, Vec2 direction, float distance, int layerMask) {
  return CurrentWorld().CircleCast(origin, radius, direction, distance, layerMask);
}

void Physics2D::FixedStep(float dtSeconds) {
  // Prepare must come before Step, and WriteBack after it, or the objects would miss this step's
  // movement.
  world_->Prepare(gravity);
  world_->Step(dtSeconds);
  world_->WriteBack();
}
