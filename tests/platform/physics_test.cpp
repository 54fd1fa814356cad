// 2D physics through the components: colliders that follow scale, queries in a stable
// order, the layer table, bodies moving, bouncing, teleporting and going away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/collider2d.h"
#include "platform/engine.h"
#include "platform/object.h"
#include "platform/physics2d.h"
#include "platform/rigidbody2d.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/weak.h"

namespace {

constexpr float kStep = 0.02f;  // one fixed step per frame

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.AddScene(0, "Physics", [](Scene&) {});
    engine.LoadScene(0);
  }
  void TearDown() override { Physics2D::ResetLayerCollisions(); }

  Scene& scene() { return engine.scene(); }
  Physics2D& physics() { return Physics2D::Of(scene()); }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) engine.RunFrame(kStep);
  }
  void NoGravity() { physics().gravity = {0, 0}; }

  // A dynamic circle body; the collider goes on first, as templates tend to build them.
  Object& Ball(Vec2 at, float radius = 0.5f, int layer = 0) {
    Object& o = scene().CreateObject("ball");
    o.SetLayer(layer);
    o.SetPosition({at.x, at.y, 0});
    o.AddBehaviour<CircleCollider2D>()->radius = radius;
    o.AddBehaviour<Rigidbody2D>();
    return o;
  }
  BoxCollider2D& Wall(Vec2 at, Vec2 size, float bounciness = 0) {
    Object& o = scene().CreateObject("wall");
    o.SetPosition({at.x, at.y, 0});
    auto* box = o.AddBehaviour<BoxCollider2D>();
    box->SetSize(size);
    box->material = {bounciness, 0.0f};
    return *box;
  }
  // Four walls around the square [-half, half]².
  void Walls(float half, float bounciness) {
    Wall({-half - 0.5f, 0}, {1, 2 * half + 2}, bounciness);
    Wall({half + 0.5f, 0}, {1, 2 * half + 2}, bounciness);
    Wall({0, -half - 0.5f}, {2 * half + 2, 1}, bounciness);
    Wall({0, half + 0.5f}, {2 * half + 2, 1}, bounciness);
  }
  static std::vector<Collider2D*> CollidersAt(Vec2 point, int mask = ~0) {
    std::vector<Collider2D*> found;
    for (const RaycastHit2D& hit : Physics2D::RaycastAll(point, {0, 0}, 1, mask)) found.push_back(hit.collider);
    return found;
  }

  Engine engine;
};

TEST_F(PhysicsTest, APointUnderOverlappingBodiesFindsThemAllInCreationOrder) {
  NoGravity();
  std::vector<Collider2D*> made;
  // Spread so that Box2D's tree holds them in an order unlike their creation order.
  for (int i = 0; i < 12; ++i) {
    const float x = (i % 2 ? 1.0f : -1.0f) * 0.05f * static_cast<float>(12 - i);
    made.push_back(Ball({x, 0}, 1.0f).GetBehaviour<Collider2D>());
  }
  Physics2D::IgnoreLayerCollision(0, 0);  // so that they do not push each other apart
  EXPECT_EQ(CollidersAt({0, 0}), made);  // before any step
  Frames(3);
  EXPECT_EQ(CollidersAt({0, 0}), made);
  // Off and on again, the first keeps its place.
  made.front()->SetEnabled(false);
  EXPECT_EQ(CollidersAt({0, 0}), std::vector<Collider2D*>(made.begin() + 1, made.end()));
  made.front()->SetEnabled(true);
  EXPECT_EQ(CollidersAt({0, 0}), made);
}

TEST_F(PhysicsTest, ACircleOverlapUnderALayerMaskFindsOnlyThatLayer) {
  NoGravity();
  Physics2D::IgnoreLayerCollision(7, 8);
  Object& seven = Ball({-0.3f, 0}, 0.5f, 7);
  Object& eight = Ball({0.3f, 0}, 0.5f, 8);
  Frames(1);
  struct Case {
    int mask;
    Object* expected;
  };
  for (const Case& c : {Case{LayerMask::Of(7), &seven}, Case{LayerMask::Of(8), &eight},
                        Case{LayerMask::Of(7) | LayerMask::Of(8), &seven}, Case{LayerMask::Of(9), nullptr}}) {
    const RaycastHit2D hit = Physics2D::CircleCast({0.2f, 0}, 0.1f, {0, 0}, 1, c.mask);
    EXPECT_EQ(hit ? &hit.collider->object() : nullptr, c.expected) << "mask " << c.mask;
  }
  // Far from both, the circle meets nothing whatever the mask.
  EXPECT_FALSE(Physics2D::CircleCast({3, 3}, 0.5f, {0, 0}, 1));
  // Grown to reach them, it does.
  EXPECT_TRUE(Physics2D::CircleCast({3, 0}, 2.3f, {0, 0}, 1, LayerMask::Of(8)));
}

TEST_F(PhysicsTest, CollidersThatAreOffHiddenOrGoingAreNeverFound) {
  NoGravity();
  struct Case {
    std::string name;
    std::function<void(Scene&, Object&, Collider2D&)> remove;
    std::function<void(Object&, Collider2D&)> restore;  // null: it stays gone
  };
  const std::vector<Case> cases = {
      {"disabled", [](Scene&, Object&, Collider2D& c) { c.SetEnabled(false); },
       [](Object&, Collider2D& c) { c.SetEnabled(true); }},
      {"hidden object", [](Scene&, Object& o, Collider2D&) { o.SetActive(false); },
       [](Object& o, Collider2D&) { o.SetActive(true); }},
      {"hidden parent", [](Scene&, Object& o, Collider2D&) { o.parent()->SetActive(false); },
       [](Object& o, Collider2D&) { o.parent()->SetActive(true); }},
      {"scaled to zero", [](Scene&, Object& o, Collider2D&) { o.SetLocalScale(Vec3::Zero()); },
       [](Object& o, Collider2D&) { o.SetLocalScale(Vec3::One()); }},
      {"collider being destroyed", [](Scene& s, Object&, Collider2D& c) { s.Destroy(c); }, nullptr},
      {"object being destroyed", [](Scene& s, Object& o, Collider2D&) { s.Destroy(o); }, nullptr},
      {"parent being destroyed", [](Scene& s, Object& o, Collider2D&) { s.Destroy(*o.parent()); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Object& parent = scene().CreateObject("parent");
    const Weak<Object> parentAlive(&parent);
    Object& o = Ball({0, 0});
    o.SetParent(&parent);
    Collider2D& collider = *o.GetBehaviour<Collider2D>();
    Frames(1);
    ASSERT_EQ(CollidersAt({0.2f, 0}), std::vector<Collider2D*>{&collider});
    c.remove(scene(), o, collider);
    EXPECT_TRUE(CollidersAt({0.2f, 0}).empty());
    EXPECT_FALSE(Physics2D::CircleCast({0, 0}, 1, {0, 0}, 1));
    EXPECT_TRUE(Physics2D::RaycastAll({-3, 0}, {1, 0}, 6).empty());
    Frames(2);
    EXPECT_TRUE(CollidersAt({0.2f, 0}).empty());
    if (c.restore) {
      c.restore(o, collider);
      EXPECT_EQ(CollidersAt({0.2f, 0}), std::vector<Collider2D*>{&collider});
    }
    if (parentAlive) scene().Destroy(*parentAlive);
    Frames(1);
    ASSERT_TRUE(CollidersAt({0.2f, 0}).empty());
  }
}

TEST_F(PhysicsTest, CollidersFollowTheWorldScale) {
  NoGravity();
  struct Case {
    std::string name;
    bool box;
    Vec3 parentScale, scale;
    Vec2 inside, outside;
  };
  const std::vector<Case> cases = {
      {"circle, uniform", false, {1, 1, 1}, {3, 3, 1}, {1.45f, 0}, {1.55f, 0}},
      {"circle, the larger axis wins", false, {1, 1, 1}, {0.5f, 2, 1}, {0.95f, 0}, {1.05f, 0}},
      {"circle, negative scale", false, {1, 1, 1}, {-2, 1, 1}, {0, 0.95f}, {0, 1.05f}},
      {"circle under a scaled parent", false, {2, 2, 1}, {1.5f, 1.5f, 1}, {1.45f, 0}, {1.55f, 0}},
      {"box, x", true, {1, 1, 1}, {2, 0.5f, 1}, {0.95f, 0}, {1.05f, 0}},
      {"box, y", true, {1, 1, 1}, {2, 0.5f, 1}, {0, 0.2f}, {0, 0.3f}},
      {"box under a scaled parent", true, {1, 4, 1}, {1, 0.5f, 1}, {0, 0.95f}, {0, 1.05f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Object& parent = scene().CreateObject("parent");
    parent.SetLocalScale(c.parentScale);
    Object& o = scene().CreateObject("shape", &parent);
    o.SetLocalScale(c.scale);
    if (c.box)
      o.AddBehaviour<BoxCollider2D>();
    else
      o.AddBehaviour<CircleCollider2D>();
    Frames(1);
    EXPECT_EQ(CollidersAt(c.inside).size(), 1u);
    EXPECT_TRUE(CollidersAt(c.outside).empty());
    scene().Destroy(parent);
    Frames(1);
  }
}

TEST_F(PhysicsTest, GrowingAnObjectGrowsItsCollider) {
  NoGravity();
  Object& enemy = Ball({0, 0}, 0.5f);
  enemy.SetLocalScale(Vec3::Zero());
  Frames(2);  // steps at scale 0 build no shape
  EXPECT_TRUE(CollidersAt({0, 0}).empty());
  for (int frame = 1; frame <= 50; ++frame) {
    const float scale = 10.0f * static_cast<float>(frame) / 50.0f;
    enemy.SetLocalScale({scale, scale, 1});
    Frames(1);
    // Just inside the grown radius, and just outside it.
    EXPECT_EQ(CollidersAt({0.49f * scale, 0}).size(), 1u) << "scale " << scale;
    EXPECT_TRUE(CollidersAt({0.51f * scale + 0.01f, 0}).empty()) << "scale " << scale;
  }
  // The grown shape pushes away what it now overlaps.
  Object& other = Ball({4, 0}, 0.5f);
  Frames(50);
  EXPECT_GT(other.Position().x - enemy.Position().x, 5.4f);
}

TEST_F(PhysicsTest, ALayerPairSwitchedOffPassesThroughAndTheTableOutlivesASceneLoad) {
  auto run = [this]() {
    NoGravity();
    Object& a = Ball({-2, 0}, 0.5f, 7);
    Object& b = Ball({2, 0}, 0.5f, 8);
    a.GetBehaviour<Rigidbody2D>()->SetVelocity({3, 0});
    b.GetBehaviour<Rigidbody2D>()->SetVelocity({-3, 0});
    Frames(100);
    return a.Position().x > b.Position().x;  // they swapped sides
  };
  EXPECT_FALSE(run());
  Physics2D::IgnoreLayerCollision(8, 7);
  EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(7, 8));
  EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(7, 7));
  engine.LoadScene(0);  // with bodies alive in the old scene
  Frames(1);
  EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(7, 8));
  EXPECT_TRUE(run());
  Physics2D::IgnoreLayerCollision(7, 8, false);
  engine.LoadScene(0);
  Frames(1);
  EXPECT_FALSE(run());
}

TEST_F(PhysicsTest, BodiesRestingInsideEachOtherCollideOnceTheirLayersDo) {
  NoGravity();
  struct Case {
    std::string name;
    std::function<void(Object& ball)> switchOn;
  };
  const std::vector<Case> cases = {
      {"the pair switched on", [](Object&) { Physics2D::IgnoreLayerCollision(7, 8, false); }},
      {"the ball moved to another layer", [](Object& ball) { ball.SetLayer(9); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Physics2D::IgnoreLayerCollision(7, 8);
    BoxCollider2D& wall = Wall({2, 0}, {1, 4});
    wall.object().SetLayer(8);
    Object& ball = Ball({1.8f, 0}, 0.5f, 7);
    Frames(40);  // long enough for the ball to fall asleep inside the wall
    EXPECT_FLOAT_EQ(ball.Position().x, 1.8f);
    c.switchOn(ball);
    Frames(40);
    EXPECT_LT(ball.Position().x, 1.05f);  // pushed out on the nearer side
    scene().Destroy(ball);
    scene().Destroy(wall.object());
    Frames(1);
  }
}

TEST_F(PhysicsTest, BouncingBodiesStayInsideFourWalls) {
  Walls(4, 0.9f);
  struct Launch {
    Vec2 at, velocity;
  };
  std::vector<Object*> balls;
  for (const Launch& l : {Launch{{0, 0}, {7, 5}}, Launch{{1, 1}, {-40, 25}}, Launch{{-2, 2}, {0, -60}},
                          Launch{{2, -2}, {15, 0}}}) {
    Object& ball = Ball(l.at, 0.3f);
    ball.GetBehaviour<CircleCollider2D>()->material = {1.0f, 0.1f};
    ball.GetBehaviour<Rigidbody2D>()->SetVelocity(l.velocity);
    balls.push_back(&ball);
  }
  for (int frame = 0; frame < 500; ++frame) {  // 10 s
    Frames(1);
    for (Object* ball : balls) {
      const Vec3 p = ball->Position();
      ASSERT_LT(std::max(std::abs(p.x), std::abs(p.y)), 4.0f) << "frame " << frame;
    }
  }
}

TEST_F(PhysicsTest, VelocityAndGravityScaleMoveBodies) {
  struct Case {
    float gravityScale;
    Vec2 velocity;
    float drag;
    Vec2 expectedAfterOneSecond;
    float tolerance;
  };
  // Box2D integrates semi-implicitly, so free fall over 1 s lands within a step's fall.
  for (const Case& c : {Case{0, {2, 1}, 0, {2, 1}, 1e-3f}, Case{0, {-3, 0}, 0, {-3, 0}, 1e-3f},
                        Case{1, {2, 0}, 0, {2, -4.905f}, 0.15f}, Case{2, {0, 0}, 0, {0, -9.81f}, 0.3f},
                        Case{0, {4, 0}, 2, {1.73f, 0}, 0.05f}}) {
    SCOPED_TRACE(testing::Message() << "gravity scale " << c.gravityScale << " drag " << c.drag);
    Object& ball = Ball({0, 0});
    auto* rb = ball.GetBehaviour<Rigidbody2D>();
    rb->gravityScale = c.gravityScale;
    rb->drag = c.drag;
    rb->SetVelocity(c.velocity);
    EXPECT_EQ(rb->velocity(), c.velocity);
    Frames(50);
    EXPECT_NEAR(ball.Position().x, c.expectedAfterOneSecond.x, c.tolerance);
    EXPECT_NEAR(ball.Position().y, c.expectedAfterOneSecond.y, c.tolerance);
    EXPECT_FLOAT_EQ(ball.WorldRotationZ(), 0);
    scene().Destroy(ball);
    Frames(1);
  }
}

TEST_F(PhysicsTest, AngularVelocityTurnsTheObjectUnlessRotationIsFrozen) {
  NoGravity();
  for (bool frozen : {false, true}) {
    SCOPED_TRACE(frozen ? "frozen" : "free");
    Object& ball = Ball({0, 0});
    ball.SetLocalRotation({0, 0, 30});
    auto* rb = ball.GetBehaviour<Rigidbody2D>();
    rb->angularDrag = 0;
    rb->freezeRotation = frozen;
    rb->SetAngularVelocity(90);
    Frames(50);
    EXPECT_NEAR(ball.WorldRotationZ(), frozen ? 30.0f : 120.0f, 0.1f);
    EXPECT_NEAR(rb->angularVelocity(), frozen ? 0.0f : 90.0f, 0.01f);
    scene().Destroy(ball);
    Frames(1);
  }
}

TEST_F(PhysicsTest, FrozenRotationHoldsAgainstContacts) {
  for (bool frozen : {false, true}) {
    SCOPED_TRACE(frozen ? "frozen" : "free");
    // A box sliding down a rough 30° slope rolls over unless its rotation is frozen.
    BoxCollider2D& slope = Wall({0, 0}, {20, 1});
    slope.material.friction = 1;
    slope.object().SetWorldRotationZ(-30);
    Object& box = scene().CreateObject("box");
    box.SetPosition({-2, 2.5f, 0});
    box.AddBehaviour<BoxCollider2D>()->material.friction = 1;
    box.SetLocalRotation({0, 0, 15});
    box.AddBehaviour<Rigidbody2D>()->freezeRotation = frozen;
    Frames(100);
    if (frozen)
      EXPECT_NEAR(box.WorldRotationZ(), 15, 1e-4f);
    else
      EXPECT_GT(std::abs(box.WorldRotationZ() - 15), 5);
    scene().Destroy(slope.object());
    scene().Destroy(box);
    Frames(1);
  }
}

TEST_F(PhysicsTest, SettingAPositionTeleportsTheBody) {
  NoGravity();
  Object& ball = Ball({0, 0});
  ball.GetBehaviour<Rigidbody2D>()->SetVelocity({1, 0});
  Frames(10);
  EXPECT_NEAR(ball.Position().x, 0.2f, 1e-4f);
  ball.SetPosition({10, 5, 3});
  // A query sees it there before the next step.
  EXPECT_EQ(CollidersAt({10, 5}).size(), 1u);
  EXPECT_TRUE(CollidersAt({0.2f, 0}).empty());
  Frames(10);
  EXPECT_NEAR(ball.Position().x, 10.2f, 1e-4f);
  EXPECT_NEAR(ball.Position().y, 5, 1e-4f);
  EXPECT_EQ(ball.Position().z, 3);  // depth is the object's own
  // A rotation set by game code turns the body too.
  ball.SetWorldRotationZ(45);
  Frames(1);
  EXPECT_NEAR(ball.WorldRotationZ(), 45, 0.2f);
}

TEST_F(PhysicsTest, ABodyUnderAParentFollowsAndIsWrittenBackInWorldSpace) {
  Object& parent = scene().CreateObject("parent");
  parent.SetPosition({5, 5, 0});
  parent.SetLocalRotation({0, 0, 90});
  Object& ball = Ball({0, 0});
  ball.SetParent(&parent);
  ball.SetPosition({5, 0, 0});
  Frames(50);  // one second of free fall in world space
  EXPECT_NEAR(ball.Position().x, 5, 1e-3f);
  EXPECT_NEAR(ball.Position().y, -4.9f, 0.15f);
  // Moving the parent carries the body along.
  parent.SetPosition({15, 5, 0});
  Frames(1);
  EXPECT_NEAR(ball.Position().x, 15, 1e-3f);
}

TEST_F(PhysicsTest, AReplacedColliderTakesOverTheBody) {
  Wall({0, -1}, {10, 1});
  Object& body = Ball({0, 3});
  Collider2D* old = body.GetBehaviour<Collider2D>();
  Frames(5);
  scene().Destroy(*old);
  auto* box = body.AddBehaviour<BoxCollider2D>();
  box->SetSize({2, 2});
  // Before the end of the frame only the new one is found.
  EXPECT_EQ(CollidersAt({0.9f, body.Position().y + 0.9f}), std::vector<Collider2D*>{box});
  Frames(100);
  // It came to rest on the floor as a 2×2 box (the floor's top is at -0.5).
  EXPECT_NEAR(body.Position().y, 0.5f, 0.05f);
  EXPECT_EQ(box->attachedRigidbody(), body.GetBehaviour<Rigidbody2D>());
  EXPECT_EQ(CollidersAt({0.9f, 1.4f}), std::vector<Collider2D*>{box});
}

TEST_F(PhysicsTest, ARigidbodyAddedAfterItsColliderOrRemovedLaterDecidesWhetherItFalls) {
  Object& o = scene().CreateObject("thing");
  o.AddBehaviour<CircleCollider2D>();
  Frames(10);
  EXPECT_EQ(o.Position().y, 0);  // static without a rigidbody
  auto* rb = o.AddBehaviour<Rigidbody2D>();
  Frames(10);
  EXPECT_LT(o.Position().y, -0.1f);
  scene().Destroy(*rb);
  Frames(1);  // this frame's step still moves it
  const float fallen = o.Position().y;
  Frames(10);
  EXPECT_EQ(o.Position().y, fallen);  // static again, and still found
  EXPECT_EQ(CollidersAt({0, fallen}).size(), 1u);
}

TEST_F(PhysicsTest, AColliderMovedUnderARigidbodyBecomesPartOfItsBodyUntilMovedOut) {
  Wall({0, -3}, {20, 1});  // top at -2.5
  Object& carrier = Ball({0, 0});
  carrier.GetBehaviour<Rigidbody2D>()->freezeRotation = true;
  Object& passenger = scene().CreateObject("passenger");
  passenger.SetPosition({3, -1, 0});
  auto* box = passenger.AddBehaviour<BoxCollider2D>();
  Frames(5);
  EXPECT_EQ(passenger.Position().y, -1);  // a wall of its own
  passenger.SetParent(&carrier);  // keeps its local (3, -1): now 1 below the carrier's centre
  Frames(100);
  // The box hangs lower than the ball, so the box lands on the floor and holds the ball up.
  EXPECT_NEAR(passenger.Position().y, -2.0f, 0.05f);
  EXPECT_NEAR(carrier.Position().y, -1.0f, 0.05f);
  EXPECT_EQ(box->attachedRigidbody(), carrier.GetBehaviour<Rigidbody2D>());
  EXPECT_EQ(CollidersAt(passenger.Position().xy()), std::vector<Collider2D*>{box});
  passenger.SetParent(nullptr);  // back at (3, -1), a wall again; the ball falls to the floor
  Frames(100);
  EXPECT_EQ(passenger.Position().y, -1);
  EXPECT_NEAR(carrier.Position().y, -2.0f, 0.05f);
  EXPECT_EQ(CollidersAt({3, -1}), std::vector<Collider2D*>{box});
}

TEST_F(PhysicsTest, AHiddenBodyStopsAndComesBackWhenShown) {
  Object& ball = Ball({0, 0});
  Frames(10);
  ball.SetActive(false);
  const float y = ball.Position().y;
  Frames(20);
  EXPECT_EQ(ball.Position().y, y);
  ball.SetActive(true);
  Frames(5);
  EXPECT_LT(ball.Position().y, y);  // it keeps falling, with the speed it had
  EXPECT_LT(ball.GetBehaviour<Rigidbody2D>()->velocity().y, -2.0f);
}

TEST_F(PhysicsTest, DestroyingAnObjectRemovesItsBody) {
  NoGravity();
  Object& blocker = Ball({0, 0});
  Object& mover = Ball({-3, 0});
  mover.GetBehaviour<Rigidbody2D>()->SetVelocity({2, 0});
  Frames(10);
  scene().Destroy(blocker);
  Frames(100);
  // Nothing was left in its way, and nothing is found where it was.
  EXPECT_NEAR(mover.Position().x, -3 + 2 * 110 * kStep, 1e-3f);
  EXPECT_TRUE(CollidersAt({0, 0}).empty());
  EXPECT_EQ(scene().FindAll<Collider2D>().size(), 1u);
}

TEST_F(PhysicsTest, NoStepsRunWhileTimeStands) {
  Object& ball = Ball({0, 0});
  Frames(5);
  const float y = ball.Position().y;
  Time::SetTimeScale(0);
  Frames(20);
  Time::SetTimeScale(1);
  EXPECT_EQ(ball.Position().y, y);
}

TEST_F(PhysicsTest, ARayFindsCollidersNearestFirst) {
  NoGravity();
  Wall({6, 0}, {1, 1});
  Collider2D* near = &Wall({2, 0}, {1, 1});
  Collider2D* around = Ball({-4, 0}, 1).GetBehaviour<Collider2D>();
  Wall({2, 5}, {1, 1});  // off the ray
  const auto hits = Physics2D::RaycastAll({-4, 0}, {2, 0}, 12);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].collider, around);  // contains the origin
  EXPECT_EQ(hits[0].distance, 0);
  EXPECT_EQ(hits[1].collider, near);
  EXPECT_NEAR(hits[1].distance, 5.5f, 0.02f);
  EXPECT_NEAR(hits[1].point.x, 1.5f, 0.02f);
  EXPECT_NEAR(hits[2].distance, 9.5f, 0.02f);
  // A swept circle stops at the first wall it meets.
  const RaycastHit2D cast = Physics2D::CircleCast({-1, 0.8f}, 0.5f, {1, 0}, 10, ~0);
  ASSERT_TRUE(cast);
  EXPECT_EQ(cast.collider, near);
  EXPECT_NEAR(cast.distance, 2.1f, 0.05f);  // its edge meets the wall's corner (1.5, 0.5)
}

}  // namespace
