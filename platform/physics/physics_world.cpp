#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/collider2d.h"
#include "platform/object.h"
#include "platform/physics/layer_table.h"
#include "platform/physics/parent_frame.h"
#include "platform/physics/shape_settings.h"
#include "platform/rigidbody2d.h"

namespace physics {

namespace {

constexpr float kRadiansToDegrees = 180.0f / 3.14159265358979323846f;
constexpr float kMinMass = 1e-4f;
constexpr float kNoShape = std::numeric_limits<float>::infinity();

b2BodyType ToBox2D(BodyType type) {
  switch (type) {
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Static: return b2_staticBody;
    case BodyType::Dynamic: break;
  }
  return b2_dynamicBody;
}

AppliedSettings WantedSettings(const Rigidbody2D& rb) {
  return {rb.bodyType, rb.mass, rb.drag, rb.angularDrag, rb.gravityScale, rb.freezeRotation};
}

void MarkMassDirty(BodyLink& link, std::vector<BodyLink*>& dirty) {
  if (link.massDirty || !link.rigidbody) return;
  link.massDirty = true;
  dirty.push_back(&link);
}

}  // namespace

PhysicsWorld::PhysicsWorld() : world_(b2Vec2(0, 0)), layerGeneration_(LayerTable::Generation()) {
  world_.SetContactFilter(&filter_);
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::EnsureUnlocked() const {
  if (world_.IsLocked()) throw std::logic_error("physics bodies cannot change inside a physics step");
}

// --- Registration ---

BodyLink& PhysicsWorld::NewBodyLink(Object& object, Rigidbody2D* rigidbody) {
  auto link = std::make_unique<BodyLink>();
  link->object = &object;
  link->rigidbody = rigidbody;
  bodies_.push_back(std::move(link));
  return *bodies_.back();
}

BodyLink* PhysicsWorld::AddRigidbody(Rigidbody2D& rigidbody) {
  BodyLink& link = NewBodyLink(rigidbody.object(), &rigidbody);
  link.enabled = false;  // until OnEnable
  newBodies_.push_back(&link);
  return &link;
}

void PhysicsWorld::RemoveRigidbody(BodyLink* link) {
  EnsureUnlocked();
  DestroyBody(*link);
}

void PhysicsWorld::SetBodyEnabled(BodyLink& link, bool enabled) {
  link.enabled = enabled;
  if (!link.body || link.body->IsEnabled() == enabled) return;
  EnsureUnlocked();
  link.body->SetEnabled(enabled);
}

FixtureLink* PhysicsWorld::AddCollider(Collider2D& collider) {
  auto link = std::make_unique<FixtureLink>();
  link->collider = &collider;
  if (dynamic_cast<CircleCollider2D*>(&collider))
    link->kind = ShapeKind::Circle;
  else if (dynamic_cast<BoxCollider2D*>(&collider))
    link->kind = ShapeKind::Box;
  else
    throw std::logic_error("a collider must be a CircleCollider2D or a BoxCollider2D");
  colliders_.push_back(std::move(link));
  QueueBind(*colliders_.back());
  return colliders_.back().get();
}

void PhysicsWorld::RemoveCollider(FixtureLink* link) {
  EnsureUnlocked();
  Unbind(*link);
  link->collider = nullptr;
  link->removed = true;
  ++deadColliders_;
}

void PhysicsWorld::DestroyBody(BodyLink& link) {
  if (link.removed) return;
  for (FixtureLink* f = link.firstFixture; f;) {
    FixtureLink* next = f->nextOnBody;
    f->fixture = nullptr;  // destroyed with the body
    f->body = nullptr;
    f->nextOnBody = nullptr;
    f->ownsBody = false;
    QueueBind(*f);
    f = next;
  }
  link.firstFixture = nullptr;
  if (link.body) world_.DestroyBody(link.body);
  link.body = nullptr;
  link.removed = true;
  ++deadBodies_;
}

void PhysicsWorld::Compact() {
  if (deadBodies_ > 16 && deadBodies_ * 4 > bodies_.size()) {
    std::erase_if(bodies_, [](const auto& l) { return l->removed; });
    deadBodies_ = 0;
  }
  if (deadColliders_ > 16 && deadColliders_ * 4 > colliders_.size()) {
    std::erase_if(colliders_, [](const auto& l) { return l->removed; });
    deadColliders_ = 0;
  }
}

// --- Bodies ---

void PhysicsWorld::CreateBody(BodyLink& link) {
  const Object& object = *link.object;
  ParentFrame frame;
  const Vec3 position = frame.Position(object);
  const float degrees = frame.RotationZ(object);
  b2BodyDef def;
  def.position.Set(position.x, position.y);
  def.angle = degrees * kDegreesToRadians;
  def.enabled = link.enabled;
  def.userData.pointer = reinterpret_cast<uintptr_t>(&link);
  if (const Rigidbody2D* rb = link.rigidbody) {
    link.applied = WantedSettings(*rb);
    def.type = ToBox2D(rb->bodyType);
    def.linearDamping = std::max(0.0f, rb->drag);
    def.angularDamping = std::max(0.0f, rb->angularDrag);
    def.gravityScale = rb->gravityScale;
    def.fixedRotation = rb->freezeRotation;
    if (def.type != b2_staticBody) {
      def.linearVelocity.Set(rb->pendingVelocity_.x, rb->pendingVelocity_.y);
      if (!rb->freezeRotation) def.angularVelocity = rb->pendingAngularVelocity_ * kDegreesToRadians;
    }
  }
  link.body = world_.CreateBody(&def);
  link.writtenPosition = position.xy();
  link.writtenRotationDegrees = degrees;
  MarkMassDirty(link, massDirty_);
}

void PhysicsWorld::SyncSettings(BodyLink& link) {
  const Rigidbody2D& rb = *link.rigidbody;
  b2Body& body = *link.body;
  const AppliedSettings wanted = WantedSettings(rb);
  AppliedSettings& applied = link.applied;
  if (wanted == applied) return;
  if (wanted.type != applied.type) body.SetType(ToBox2D(wanted.type));
  if (wanted.freezeRotation != applied.freezeRotation) body.SetFixedRotation(wanted.freezeRotation);
  if (wanted.drag != applied.drag) body.SetLinearDamping(std::max(0.0f, wanted.drag));
  if (wanted.angularDrag != applied.angularDrag) body.SetAngularDamping(std::max(0.0f, wanted.angularDrag));
  if (wanted.gravityScale != applied.gravityScale) body.SetGravityScale(wanted.gravityScale);
  // Changing the type or the fixed rotation resets Box2D's mass data.
  if (wanted.type != applied.type || wanted.freezeRotation != applied.freezeRotation || wanted.mass != applied.mass)
    MarkMassDirty(link, massDirty_);
  applied = wanted;
}

void PhysicsWorld::SyncTransform(BodyLink& link, ParentFrame& frame) {
  const Object& object = *link.object;
  const Vec3 position = frame.Position(object);
  const float degrees = frame.RotationZ(object);
  if (position.x == link.writtenPosition.x && position.y == link.writtenPosition.y &&
      degrees == link.writtenRotationDegrees)
    return;
  // Game code moved the object: the body jumps there.
  link.body->SetTransform(b2Vec2(position.x, position.y), degrees * kDegreesToRadians);
  link.body->SetAwake(true);
  link.writtenPosition = position.xy();
  link.writtenRotationDegrees = degrees;
}

void PhysicsWorld::ApplyMass(BodyLink& link) {
  link.massDirty = false;
  if (link.removed || !link.body) return;
  b2Body& body = *link.body;
  body.ResetMassData();  // unit density: mass = area
  MeasureForTunnelling(link);
  if (body.GetType() != b2_dynamicBody) return;
  b2MassData data;
  body.GetMassData(&data);
  const float mass = std::max(kMinMass, link.rigidbody->mass);
  const bool hasShapes = body.GetFixtureList() != nullptr && data.mass > 0;
  data.I = hasShapes ? data.I * (mass / data.mass) : 0;
  data.mass = mass;
  body.SetMassData(&data);
}

void PhysicsWorld::MeasureForTunnelling(BodyLink& link) {
  const b2Vec2 centre = link.body->GetLocalCenter();
  link.tunnelRadius = kNoShape;
  link.turnReach = 0;
  for (const FixtureLink* f = link.firstFixture; f; f = f->nextOnBody) {
    if (!f->fixture || f->built.sensor) continue;  // sensors never stop anything
    const float fromCentre = std::hypot(f->built.center.x - centre.x, f->built.center.y - centre.y);
    if (f->kind == ShapeKind::Circle) {
      link.tunnelRadius = std::min(link.tunnelRadius, f->built.halfExtents.x);
      link.turnReach = std::max(link.turnReach, fromCentre);
    } else {
      link.tunnelRadius = 0;
      link.turnReach = std::max(link.turnReach, fromCentre + std::hypot(f->built.halfExtents.x, f->built.halfExtents.y));
    }
  }
}

// Box2D's continuous collision (time of impact against static and kinematic shapes) is
// what keeps a fast body from passing through a wall in one step; it costs a sweep per
// contact and step. It is switched on for a step only when some body could move far enough
// for that. A circle whose centre stays outside every static shape through a step is
// pushed back out on the side it came from by the ordinary contact, however thin the
// shape; so a step is safe when no circle can move relative to a static or kinematic
// shape by half its radius. A body's move in a step is bounded by its speed after gravity
// plus its turn times the reach of its circles; contacts between dynamic bodies may hand a
// light body up to twice the speed of the one that hits it (restitution at most 1), so
// that bound is doubled, and the smallest circle of any dynamic body is the measure,
// since any of them may be hit. Bodies with solid boxes keep continuous collision on
// whenever something moves.
bool PhysicsWorld::MayTunnel(float dtSeconds) const {
  const float gravity = std::hypot(gravity_.x, gravity_.y);
  float dynamicTravel = 0, kinematicTravel = 0;
  float smallest = kNoShape;
  for (const auto& owned : bodies_) {
    const BodyLink& link = *owned;
    const b2Body* body = link.body;
    if (!link.rigidbody || !body || !body->IsEnabled() || body->GetType() == b2_staticBody) continue;
    const bool dynamic = body->GetType() == b2_dynamicBody;
    if (dynamic) smallest = std::min(smallest, link.tunnelRadius);
    if (!body->IsAwake()) continue;
    float speed = body->GetLinearVelocity().Length();
    if (dynamic) speed += dtSeconds * gravity * std::fabs(body->GetGravityScale());
    const float travel = dtSeconds * (speed + std::fabs(body->GetAngularVelocity()) * link.turnReach);
    float& most = dynamic ? dynamicTravel : kinematicTravel;
    most = std::max(most, travel);
  }
  if (smallest == kNoShape) return false;
  return !(2 * dynamicTravel + kinematicTravel <= 0.5f * smallest);
}

// --- Colliders ---

void PhysicsWorld::UnbindSubtree(Object& object) {
  for (Collider2D* c : object.GetBehavioursInChildren<Collider2D>(true, Dying::Include))
    if (c->link_) QueueBind(*c->link_);
}

void PhysicsWorld::QueueBind(FixtureLink& link) {
  link.bound = false;
  if (link.queued) return;
  link.queued = true;
  toBind_.push_back(&link);
}

void PhysicsWorld::BindQueued() {
  // toBind_ may grow while it is walked (a collider's static body going).
  for (size_t i = 0; i < toBind_.size(); ++i) {
    FixtureLink& link = *toBind_[i];
    link.queued = false;
    if (!link.removed && !link.bound) Bind(link);
  }
  toBind_.clear();
}

void PhysicsWorld::Bind(FixtureLink& link) {
  Unbind(link);
  Rigidbody2D* rb = link.collider->attachedRigidbody();
  BodyLink* target = rb && rb->link_ && !rb->link_->removed ? rb->link_ : nullptr;
  if (!target) {
    target = &NewBodyLink(link.collider->object(), nullptr);
    link.ownsBody = true;
  }
  if (!target->body) CreateBody(*target);
  link.nextOnBody = target->firstFixture;
  target->firstFixture = &link;
  link.body = target;
  link.bound = true;
  link.parentSeen = link.collider->object().parent();
  link.layer = link.collider->object().layer();
  BuildFixture(link, ComputeShapeSettings(link));
}

void PhysicsWorld::Unbind(FixtureLink& link) {
  if (BodyLink* body = link.body) {
    if (link.fixture) {
      body->body->DestroyFixture(link.fixture);
      MarkMassDirty(*body, massDirty_);
    }
    for (FixtureLink** at = &body->firstFixture; *at; at = &(*at)->nextOnBody) {
      if (*at != &link) continue;
      *at = link.nextOnBody;
      break;
    }
    link.nextOnBody = nullptr;
    if (link.ownsBody) DestroyBody(*body);
  }
  link.body = nullptr;
  link.fixture = nullptr;
  link.ownsBody = false;
  link.bound = false;
}

void PhysicsWorld::SyncShape(FixtureLink& link) {
  const int layer = link.collider->object().layer();
  if (layer != link.layer) {
    link.layer = layer;
    Refilter(link);
  }
  const ShapeSettings settings = ComputeShapeSettings(link);
  if (settings != link.built) BuildFixture(link, settings);
}

void PhysicsWorld::Refilter(FixtureLink& link) {
  if (!link.fixture) return;
  link.fixture->Refilter();
  // A sleeping body would never update a contact found now.
  link.fixture->GetBody()->SetAwake(true);
}

void PhysicsWorld::BuildFixture(FixtureLink& link, const ShapeSettings& settings) {
  b2Body& body = *link.body->body;
  if (link.fixture) body.DestroyFixture(link.fixture);
  link.fixture = nullptr;
  link.built = settings;
  MarkMassDirty(*link.body, massDirty_);
  if (IsDegenerate(settings, link.kind)) return;
  link.fixture = CreateFixture(body, link, settings);
  WakeAround(*link.fixture);
}

void PhysicsWorld::WakeAround(b2Fixture& fixture) {
  // Box2D never updates a contact between a sleeping body and a static one, so a shape
  // that changed on a sleeping body would stay inside a wall, and a wall that grew would
  // stay inside sleeping bodies: the bodies it may now touch wake.
  b2Body* body = fixture.GetBody();
  if (!body->IsEnabled()) return;
  if (body->GetType() != b2_staticBody) {
    body->SetAwake(true);
    return;
  }
  struct Waker : b2QueryCallback {
    bool ReportFixture(b2Fixture* other) override {
      other->GetBody()->SetAwake(true);  // a static body ignores it
      return true;
    }
  } waker;
  for (int child = 0; child < fixture.GetShape()->GetChildCount(); ++child) world_.QueryAABB(&waker, fixture.GetAABB(child));
}

// --- The step ---

void PhysicsWorld::Prepare(Vec2 gravity) {
  EnsureUnlocked();
  if (!(gravity == gravity_)) {
    gravity_ = gravity;
    world_.SetGravity(b2Vec2(gravity.x, gravity.y));
  }
  // New rigidbodies get their bodies, and the colliders below them move onto them.
  for (BodyLink* link : newBodies_) {
    if (link->removed || link->body) continue;
    CreateBody(*link);
    UnbindSubtree(*link->object);
  }
  newBodies_.clear();
  BindQueued();
  // One pass per body: what game code did to its object, then to its colliders, so each
  // object is read while it is in the cache.
  const bool refilter = layerGeneration_ != LayerTable::Generation();
  layerGeneration_ = LayerTable::Generation();
  ParentFrame frame;  // nothing moves objects during this pass
  for (const auto& owned : bodies_) {
    BodyLink& link = *owned;
    if (link.removed || !link.body) continue;
    if (link.rigidbody) SyncSettings(link);
    SyncTransform(link, frame);
    for (FixtureLink* fixture = link.firstFixture; fixture; fixture = fixture->nextOnBody) {
      if (fixture->collider->object().parent() != fixture->parentSeen) {
        QueueBind(*fixture);  // moved in the hierarchy: bound again below
        continue;
      }
      SyncShape(*fixture);
      if (refilter) Refilter(*fixture);
    }
  }
  BindQueued();
  for (BodyLink* link : massDirty_) ApplyMass(*link);
  massDirty_.clear();
  Compact();
}

void PhysicsWorld::Step(float dtSeconds) {
  world_.SetContinuousPhysics(MayTunnel(dtSeconds));
  world_.Step(dtSeconds, kVelocityIterations, kPositionIterations);
}

void PhysicsWorld::WriteBack() {
  ParentFrame frame;
  for (const auto& owned : bodies_) {
    BodyLink& link = *owned;
    const b2Body* body = link.body;
    if (!link.rigidbody || !body || !body->IsAwake() || !body->IsEnabled() || body->GetType() == b2_staticBody) continue;
    const b2Vec2 p = body->GetPosition();
    frame.Place(*link.object, {p.x, p.y}, body->GetAngle() * kRadiansToDegrees, link.writtenPosition,
                link.writtenRotationDegrees);
  }
}

}  // namespace physics
