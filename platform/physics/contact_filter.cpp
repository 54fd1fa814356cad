#include "platform/physics/contact_filter.h"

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
  // A fixture exists only while its collider is enabled on a shown object, and its link
  // says so; the filter reads nothing beyond the links, which are in the cache already.
  if (!a || !b || !a->collider || !b->collider) return false;
  return !LayerTable::Ignored(a->layer, b->layer);
}

}  // namespace physics
