#pragma once
// 2D physics for one scene: the Box2D world behind a scene service, the process-wide layer
// collision table and the queries game code asks (what lies under a finger, what overlaps a
// circle). The scene owns its Physics2D (Physics2D::Of(scene)); the layer table belongs to
// the process and outlives scene loads.

#include <memory>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"
#include "platform/weak.h"

class Collider2D;
namespace physics {
class PhysicsWorld;
struct WorldAccess;
}

// How a collider's surface behaves in a contact. Bounciness is Box2D's restitution (0: no
// rebound, 1: a perfect one); friction is Coulomb friction (mixed as the geometric mean).
struct PhysicsMaterial2D {
  float bounciness = 0;
  float friction = 0.4f;
};

// One query hit: the collider, the world point hit and the distance travelled along the
// query's direction before the hit (0 for a zero direction or a start inside the collider).
struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Vec2 point;
  float distance = 0;
  explicit operator bool() const { return collider != nullptr; }
};

namespace LayerMask {
// The mask that selects exactly the objects on layer (0 to 31).
constexpr int Of(int layer) { return static_cast<int>(1u << layer); }
}  // namespace LayerMask

class Physics2D final : public SceneService, public Lifetime {
 public:
  explicit Physics2D(Scene& scene);
  ~Physics2D() override;

  // The physics of scene, created on first use.
  static Physics2D& Of(Scene& scene) { return scene.Service<Physics2D>(); }

  // World gravity in units per second squared; read before each step.
  Vec2 gravity{0, -9.81f};

  // --- The process-wide layer collision table (layers 0 to 31, symmetric) ---
  // Objects on layers a and b pass through each other while ignore is true.
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);
  // Every pair collides again.
  static void ResetLayerCollisions();

  // --- Queries on the current scene's physics (Engine::Current().scene()) ---
  // They see colliders where game code has put them, with the sizes it gave them, without
  // waiting for the next step. Only enabled colliders on shown objects that are not being
  // destroyed are hit, and only those whose object's layer is in layerMask (triggers too).
  //
  // Every collider the ray from origin along direction crosses within distance, nearest
  // first (ties in collider creation order); colliders containing origin come first at
  // distance 0. With a zero direction: every collider containing origin, in creation order.
  static std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 direction, float distance, int layerMask = ~0);
  // The first collider a circle of radius (world units) meets when swept from origin along
  // direction within distance (ties in creation order). With a zero direction: the first
  // collider, in creation order, overlapping the circle at origin.
  static RaycastHit2D CircleCast(Vec2 origin, float radius, Vec2 direction, float distance, int layerMask = ~0);

  // One fixed step of Box2D (velocity/position iterations 8/3), with game code's changes
  // to transforms and components applied before it and the bodies written back after it.
  void FixedStep(float dtSeconds) override;

 private:
  // The Box2D side is reached through platform/physics/world_access.h, which game code
  // cannot see.
  friend struct physics::WorldAccess;
  std::unique_ptr<physics::PhysicsWorld> world_;
};
