// The queries of PhysicsWorld. Box2D's tree finds the candidates; the results are then
// sorted by distance and collider creation order, so the answer never depends on the
// tree's internal order.
#include <algorithm>
#include <cmath>

#include <box2d/b2_distance.h>

#include "platform/collider2d.h"
#include "platform/object.h"
#include "platform/physics/physics_world.h"

namespace physics {

namespace {

constexpr float kZeroDirection = 1e-6f;
constexpr float kFarUnits = 1e5f;       // stands in for an infinite query distance
constexpr float kPointBoxUnits = 1e-4f;  // half size of the box that finds shapes at a point

const FixtureLink* LinkOf(const b2Fixture* fixture) {
  // b2Fixture::GetUserData has no const overload in 2.4.
  return reinterpret_cast<const FixtureLink*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }

// Overlaps count as distance 0, so ties are common; the lower serial wins them. Both hits need a
// collider, since a tie reads it.
bool Before(const RaycastHit2D& a, const RaycastHit2D& b) {
  if (a.distance != b.distance) return a.distance < b.distance;
  return a.collider->serial() < b.collider->serial();
}

// The fixtures whose boxes overlap box and whose colliders a query may find.
std::vector<const b2Fixture*> Candidates(b2World& world, const b2AABB& box, int layerMask) {
  struct Collect final : b2QueryCallback {
    int mask = 0;
    std::vector<const b2Fixture*> found;
    bool ReportFixture(b2Fixture* fixture) override {
      const FixtureLink* link = LinkOf(fixture);
      if (link && link->collider && Queryable(*link->collider, mask)) found.push_back(fixture);
      return true;
    }
  } collect;
  collect.mask = layerMask;
  // Box2D compares the enlarged boxes in its tree, so a fixture found here may still miss box;
  // callers must test the real shape.
  world.QueryAABB(&collect, box);
  return std::move(collect.found);
}

// The point of fixture nearest to point (point itself when inside).
Vec2 NearestPoint(Vec2 point, const b2Fixture& fixture) {
  b2CircleShape dot;  // radius 0
  b2DistanceInput input;
  input.proxyA.Set(&dot, 0);
  input.proxyB.Set(fixture.GetShape(), 0);
  input.transformA.Set(ToB2(point), 0);
  input.transformB = fixture.GetBody()->GetTransform();
  // Without radii a circle would count as its centre alone, and that centre would be the answer
  // for a point outside it.
  input.useRadii = true;
  b2SimplexCache cache;
  // Tells b2Distance there is no earlier simplex to start from; the cache is otherwise
  // uninitialised.
  cache.count = 0;
  b2DistanceOutput output;
  b2Distance(&output, &cache, &input);
  return {output.pointB.x, output.pointB.y};
}

}  // namespace

bool Queryable(const Collider2D& collider, int layerMask) {
  const Object& object = collider.object();
  if ((layerMask & LayerMask::Of(object.layer())) == 0) return false;
  if (!collider.IsActiveAndEnabled()) return false;
  return !collider.IsDying();  // it, its object or a parent marked for destruction
}

std::vector<RaycastHit2D> PhysicsWorld::PointHits(Vec2 point, int layerMask) {
  // The tree can only be asked about boxes, so a tiny one gathers the candidates and TestPoint
  // decides.
  b2AABB box;
  box.lowerBound = ToB2(point) - b2Vec2(kPointBoxUnits, kPointBoxUnits);
  box.upperBound = ToB2(point) + b2Vec2(kPointBoxUnits, kPointBoxUnits);
  std::vector<RaycastHit2D> hits;
  for (const b2Fixture* fixture : Candidates(world_, box, layerMask))
    if (fixture->TestPoint(ToB2(point))) hits.push_back({LinkOf(fixture)->collider, point, 0});
  std::sort(hits.begin(), hits.end(), Before);
  return hits;
}

std::vector<RaycastHit2D> PhysicsWorld::RayHits(Vec2 origin, Vec2 direction, float distance, int layerMask) {
  struct Collect final : b2RayCastCallback {
    int mask = 0;
    float distance = 0;
    const std::vector<RaycastHit2D>* inside = nullptr;
    std::vector<RaycastHit2D> hits;
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2&, float fraction) override {
      const FixtureLink* link = LinkOf(fixture);
      if (!link || !link->collider || !Queryable(*link->collider, mask)) return -1;  // skip it, go on
      const bool counted = std::any_of(inside->begin(), inside->end(),
                                       [&](const RaycastHit2D& h) { return h.collider == link->collider; });
      if (!counted) hits.push_back({link->collider, {point.x, point.y}, fraction * distance});
      return 1;  // keep the whole ray
    }
  } collect;
  // Box2D's ray does not report a shape it starts inside, so those come from PointHits at distance
  // 0. The check in the callback keeps a collider from being listed twice.
  std::vector<RaycastHit2D> inside = PointHits(origin, layerMask);
  collect.mask = layerMask;
  collect.distance = distance;
  collect.inside = &inside;
  // The direction must have length 1 here: only then is fraction * distance a length in world
  // units, such as 0.25 * 8 = 2.
  world_.RayCast(&collect, ToB2(origin), ToB2(origin + direction * distance));
  std::sort(collect.hits.begin(), collect.hits.end(), Before);
  // The inside hits all have distance 0, so putting them first keeps the list sorted by distance.
  inside.insert(inside.end(), collect.hits.begin(), collect.hits.end());
  return inside;
}

std::vector<RaycastHit2D> PhysicsWorld::RaycastAll(Vec2 origin, Vec2 direction, float distance, int layerMask) {
  const float length = direction.Length();
  // Written as negations so that a NaN length or distance also ends up as a point query, as zero
  // and negative distances do.
  if (!(length > kZeroDirection) || !(distance > 0)) return PointHits(origin, layerMask);
  // The distance is capped before it is multiplied: infinity times a zero component of the
  // direction would give NaN.
  return RayHits(origin, direction * (1 / length), std::min(distance, kFarUnits), layerMask);
}

RaycastHit2D PhysicsWorld::CircleCast(Vec2 origin, float radius, Vec2 direction, float distance, int layerMask) {
  const float length = direction.Length();
  const bool sweeps = length > kZeroDirection && distance > 0;
  const float reach = sweeps ? std::min(distance, kFarUnits) : 0;
  // Dividing by length makes reach count in world units: direction (0, 2) with reach 5 gives (0,
  // 5).
  const Vec2 translation = sweeps ? direction * (reach / length) : Vec2{};
  b2CircleShape circle;
  circle.m_radius = std::max(0.0f, radius);
  b2Transform at;
  at.Set(ToB2(origin), 0);

  // The box covers the whole sweep: from (0, 0) to (3, -2) with radius 0.5 it spans (-0.5, -2.5)
  // to (3.5, 0.5).
  const Vec2 end = origin + translation;
  b2AABB box;
  box.lowerBound.Set(std::min(origin.x, end.x) - circle.m_radius, std::min(origin.y, end.y) - circle.m_radius);
  box.upperBound.Set(std::max(origin.x, end.x) + circle.m_radius, std::max(origin.y, end.y) + circle.m_radius);

  RaycastHit2D best;
  for (const b2Fixture* fixture : Candidates(world_, box, layerMask)) {
    RaycastHit2D hit;
    const b2Transform& xf = fixture->GetBody()->GetTransform();
    // Overlap is tested first because b2ShapeCast reports no hit for shapes that already overlap
    // at the start.
    if (b2TestOverlap(&circle, 0, fixture->GetShape(), 0, at, xf)) {
      hit = {LinkOf(fixture)->collider, NearestPoint(origin, *fixture), 0};
    } else if (sweeps) {
      b2ShapeCastInput input;
      input.proxyA.Set(fixture->GetShape(), 0);
      input.proxyB.Set(&circle, 0);
      input.transformA = xf;
      input.transformB = at;
      // Only the circle moves, so lambda is the fraction of its path covered at contact: 0.5 with
      // reach 6 is distance 3.
      input.translationB = ToB2(translation);
      b2ShapeCastOutput output;
      if (!b2ShapeCast(&output, &input)) continue;
      hit = {LinkOf(fixture)->collider, {output.point.x, output.point.y}, output.lambda * reach};
    } else {
      continue;
    }
    // An empty best is replaced before Before could read its collider. With nothing hit, best is
    // returned empty.
    if (!best || Before(hit, best)) best = hit;
  }
  return best;
}

}  // namespace physics
