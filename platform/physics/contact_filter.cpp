#include "platform/physics/contact_filter.h"

#include "platform/collider2d.h"
#include "platform/physics/layer_table.h"
#include "platform/physics/links.h"

namespace physics {

namespace {
const FixtureLink* LinkOf(const b2Fixture* fixture) {
  // b2Fixture::GetUserData has no const overload in 2.4.
  return reinterpret_cast<const FixtureLink*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}
}  // namespace

bool ContactFilter::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
  const FixtureLink* a = LinkOf(fixtureA);
  const FixtureLink* b = LinkOf(fixtureB);
  if (!a || !b) return false;
  if (!a->collider->IsActiveAndEnabled() || !b->collider->IsActiveAndEnabled()) return false;
  return !LayerTable::Ignored(a->layer, b->layer);
}

}  // namespace physics
