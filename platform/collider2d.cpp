/*
 * Ties a collider's presence in the physics world to its enabled state. Awake finds the scene's
 * Physics2D, OnEnable registers and stores the link, and Release undoes it.
 */
#include "platform/collider2d.h"

#include "platform/object.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/world_access.h"
#include "platform/rigidbody2d.h"
#include "platform/scene.h"

Collider2D::Collider2D() : serial_(nextSerial_++) { SkipUpdates(); }

Collider2D::~Collider2D() { Release(); }

// The nearest body wins, starting with the collider's own object and going up through its parents.
Rigidbody2D* Collider2D::attachedRigidbody() const {
  for (const Object* o = &object(); o; o = o->parent())
    if (Rigidbody2D* rb = o->GetBehaviour<Rigidbody2D>()) return rb;
  return nullptr;
}

void Collider2D::Awake() { physics_ = &Physics2D::Of(scene()); }

void Collider2D::OnEnable() {
  if (Physics2D* physics = physics_.Get(); physics && !link_) link_ = physics::WorldAccess::Of(*physics).AddCollider(*this);
}

void Collider2D::OnDisable() { Release(); }

void Collider2D::OnDestroy() { Release(); }

// Runs from disable, destroy and the destructor; clearing link_ makes repeats harmless, and the
// weak physics_ covers a world that went first.
void Collider2D::Release() {
  if (Physics2D* physics = physics_.Get(); physics && link_) physics::WorldAccess::Of(*physics).RemoveCollider(link_);
  link_ = nullptr;
}
