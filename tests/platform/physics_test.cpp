// 2D physics through the components: colliders that follow scale, queries in a stable
// order, the layer table, bodies moving, bouncing, teleporting and going away, fast bodies
// that never pass through walls, and poses written back under any parent chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/collider2d.h"
#include "platform/engine.h"
#include "platform/object.h"
#include "platform/physics/world_access.h"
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

// A frame runs every whole fixed step its game time holds, not one at most, and keeps the
// rest for the next frame. Counted by a body gliding at 1 unit/s: 0.02 units a step.
TEST_F(PhysicsTest, AFrameRunsEveryWholeStepOfItsGameTimeAndCarriesTheRest) {
  struct Case {
    const char* name;
    std::vector<float> frameSeconds;
    float timeScale;
    int expectedSteps;
  };
  const Case cases[] = {
      {"a frame of one step", {0.02f}, 1, 1},
      {"a frame of two and a half steps", {0.05f}, 1, 2},
      {"the half step left over joins the next frame's time", {0.05f, 0.015f}, 1, 3},
      {"frames shorter than a step add up", {0.015f, 0.015f, 0.015f, 0.015f, 0.015f}, 1, 3},
      {"a stalled frame runs the steps of the capped frame time", {1.0f}, 1, 16},
      {"double speed runs twice the steps", {0.0325f, 0.0325f}, 2, 6},
      {"half speed runs half the steps", {0.02f, 0.02f, 0.02f, 0.02f, 0.02f}, 0.5f, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.LoadScene(0);  // a fresh scene starts with no time left over
    engine.RunFrame(0);
    NoGravity();
    Object& ball = Ball({0, 0});
    ball.GetBehaviour<Rigidbody2D>()->SetVelocity({1, 0});
    Time::SetTimeScale(c.timeScale);
    for (float seconds : c.frameSeconds) engine.RunFrame(seconds);
    Time::SetTimeScale(1);
    EXPECT_EQ(std::lround(ball.Position().x / kStep), c.expectedSteps) << "steps run, at x = " << ball.Position().x;
  }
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

// --- Continuous collision only where something could pass through a wall ---

TEST_F(PhysicsTest, FastBodiesBounceBetweenWallsOfAnyThicknessWithoutPassingThrough) {
  NoGravity();
  struct Case {
    float radius, speed, wallThickness;
  };
  // Each moves further in one step than the wall is thick (or than its own radius), up to
  // Box2D's limit of 2 units a step; the last ones are just under the speed at which
  // continuous collision starts to be needed.
  for (const Case& c : {Case{0.5f, 95, 1}, Case{0.5f, 40, 0.05f}, Case{0.1f, 30, 0.1f}, Case{0.05f, 20, 0.02f},
                        Case{0.5f, 6, 0.02f}, Case{0.1f, 1.2f, 0.01f}}) {
    SCOPED_TRACE(testing::Message() << "radius " << c.radius << " speed " << c.speed << " wall " << c.wallThickness);
    const float half = 3;
    BoxCollider2D& left = Wall({-half - c.wallThickness / 2, 0}, {c.wallThickness, 20}, 1);
    BoxCollider2D& right = Wall({half + c.wallThickness / 2, 0}, {c.wallThickness, 20}, 1);
    Object& ball = Ball({0, 0}, c.radius);
    ball.GetBehaviour<CircleCollider2D>()->material = {1.0f, 0.0f};
    ball.GetBehaviour<Rigidbody2D>()->SetVelocity({c.speed, 0.3f});
    for (int frame = 0; frame < 150; ++frame) {
      Frames(1);
      ASSERT_LT(std::abs(ball.Position().x), half) << "frame " << frame;
    }
    // It really bounced: still fast, after many wall hits.
    EXPECT_GT(std::abs(ball.GetBehaviour<Rigidbody2D>()->velocity().x), 0.9f * c.speed);
    scene().Destroy(left.object());
    scene().Destroy(right.object());
    scene().Destroy(ball);
    Frames(1);
  }
}

TEST_F(PhysicsTest, ALightBodyKnockedFastByAHeavyOneStaysInsideAThinWall) {
  NoGravity();
  Wall({3.01f, 0}, {0.02f, 20});  // inner face at x = 3
  Object& light = Ball({2.9f, 0}, 0.05f);
  light.GetBehaviour<Rigidbody2D>()->mass = 0.01f;
  light.GetBehaviour<CircleCollider2D>()->material = {1.0f, 0.0f};
  Object& heavy = Ball({0, 0}, 0.5f);
  heavy.GetBehaviour<Rigidbody2D>()->mass = 100;
  heavy.GetBehaviour<CircleCollider2D>()->material = {1.0f, 0.0f};
  heavy.GetBehaviour<Rigidbody2D>()->SetVelocity({5, 0});  // hands the light one about 10
  for (int frame = 0; frame < 60; ++frame) {
    Frames(1);
    ASSERT_LT(light.Position().x, 3) << "frame " << frame;
  }
}

TEST_F(PhysicsTest, ContinuousCollisionRunsOnlyInStepsWhereABodyCouldPassThroughAShape) {
  NoGravity();
  const b2World& world = physics::WorldAccess::Of(physics()).box2d();
  struct Case {
    const char* what;
    float radius;
    Vec2 velocity;
    bool box;
    bool expected;
  };
  // A circle of radius 0.5 may move 0.125 a step (6.25 units a second) without it.
  for (const Case& c : {Case{"resting", 0.5f, {0, 0}, false, false}, Case{"enemy speed", 0.5f, {2, -2}, false, false},
                        Case{"just under", 0.5f, {6.2f, 0}, false, false}, Case{"just over", 0.5f, {6.3f, 0}, false, true},
                        Case{"small and slow", 0.05f, {1, 0}, false, true}, Case{"a moving box", 0.5f, {0.1f, 0}, true, true},
                        Case{"a box at rest", 0.5f, {0, 0}, true, false}}) {
    SCOPED_TRACE(c.what);
    Object& body = scene().CreateObject("body");
    if (c.box)
      body.AddBehaviour<BoxCollider2D>();
    else
      body.AddBehaviour<CircleCollider2D>()->radius = c.radius;
    body.AddBehaviour<Rigidbody2D>()->SetVelocity(c.velocity);
    Frames(1);
    EXPECT_EQ(world.GetContinuousPhysics(), c.expected);
    scene().Destroy(body);
    Frames(1);
  }
  // One fast body switches it on for the step, whatever the others do.
  Ball({0, 0}).GetBehaviour<Rigidbody2D>()->SetVelocity({1, 0});
  Object& fast = Ball({5, 0});
  fast.GetBehaviour<Rigidbody2D>()->SetVelocity({30, 0});
  Frames(1);
  EXPECT_TRUE(world.GetContinuousPhysics());
  fast.GetBehaviour<Rigidbody2D>()->SetVelocity({0, 0});
  Frames(1);
  EXPECT_FALSE(world.GetContinuousPhysics());
}

TEST_F(PhysicsTest, ACrowdOfSlowBodiesStaysInsideThinWallsForAMinute) {
  // Enemy sizes and speeds under a gentle gravity, on walls far thinner than the game's.
  physics().gravity = {0, -3};
  const float half = 3;
  for (Vec2 at : {Vec2{-half - 0.025f, 0}, Vec2{half + 0.025f, 0}})
    Wall(at, {0.05f, 2 * half + 1}, 0.6f);
  for (float y : {-half - 0.025f, half + 0.025f}) Wall({0, y}, {2 * half + 1, 0.05f}, 0.6f);
  std::vector<Object*> bodies;
  for (int i = 0; i < 16; ++i) {
    const float x = -2.25f + 1.5f * static_cast<float>(i % 4), y = -2.25f + 1.5f * static_cast<float>(i / 4);
    Object& body = Ball({x, y}, 0.5f + 0.1f * static_cast<float>(i % 3));
    body.SetLocalScale(Vec3::One() * 0.9f);
    auto* rb = body.GetBehaviour<Rigidbody2D>();
    rb->gravityScale = 0.05f;
    rb->drag = 0.15f;
    rb->SetVelocity({(i % 3 - 1) * 2.0f, (i % 2 - 1) * 2.0f});
    bodies.push_back(&body);
  }
  for (int frame = 0; frame < 3000; ++frame) {
    if (frame % 500 == 250)  // a finger grows one now and then, pushing the others about
      bodies[static_cast<size_t>(frame / 500)]->SetLocalScale(Vec3::One() * 1.6f);
    Frames(1);
    for (const Object* body : bodies) {
      const Vec3 p = body->Position();
      ASSERT_LT(std::max(std::abs(p.x), std::abs(p.y)), half) << "frame " << frame;
    }
  }
}

// --- Poses written back under parents ---

TEST_F(PhysicsTest, BodiesUnderMovedTurnedOrScaledParentsMoveInWorldSpace) {
  NoGravity();
  struct Case {
    const char* what;
    Vec3 outerPosition, outerRotation, outerScale;
    Vec3 innerPosition, innerRotation;
  };
  for (const Case& c : {Case{"at the origin", {}, {}, Vec3::One(), {}, {}},
                        Case{"moved", {1.5f, -2.25f, 0.5f}, {}, Vec3::One(), {0.1f, 0.7f, 0}, {}},
                        Case{"turned", {1, 1, 0}, {0, 0, 30}, Vec3::One(), {0.5f, 0, 0}, {}},
                        Case{"scaled", {1, 1, 0}, {}, {2, 2, 1}, {0.5f, 0, 0}, {}},
                        Case{"inner turned", {1, 1, 0}, {}, Vec3::One(), {0.5f, 0, 0}, {0, 0, -45}}}) {
    SCOPED_TRACE(c.what);
    Object& outer = scene().CreateObject("outer");
    outer.SetLocalPosition(c.outerPosition);
    outer.SetLocalRotation(c.outerRotation);
    outer.SetLocalScale(c.outerScale);
    Object& inner = scene().CreateObject("inner", &outer);
    inner.SetLocalPosition(c.innerPosition);
    inner.SetLocalRotation(c.innerRotation);
    Object& ball = Ball({0, 0}, 0.25f);
    ball.SetParent(&inner);
    ball.SetPosition({2, 3, 4});
    ball.SetWorldRotationZ(10);
    auto* rb = ball.GetBehaviour<Rigidbody2D>();
    rb->angularDrag = 0;
    rb->SetVelocity({1, -0.5f});
    rb->SetAngularVelocity(45);
    Frames(50);
    EXPECT_NEAR(ball.Position().x, 3, 1e-3f);
    EXPECT_NEAR(ball.Position().y, 2.5f, 1e-3f);
    EXPECT_NEAR(ball.Position().z, 4, 1e-4f);
    EXPECT_NEAR(ball.WorldRotationZ(), 55, 0.05f);
    EXPECT_EQ(CollidersAt(ball.Position().xy()).size(), 1u);
    // No step jumped the body back or forth: its speed is what it was given.
    EXPECT_NEAR(rb->velocity().x, 1, 1e-4f);
    // Moving the outer parent carries the body along.
    outer.SetLocalPosition(c.outerPosition + Vec3{-3, 0, 0});
    Frames(1);
    EXPECT_NEAR(ball.Position().x, 0.02f, 2e-3f);
    EXPECT_EQ(CollidersAt(ball.Position().xy()).size(), 1u);
    EXPECT_TRUE(CollidersAt({3, 2.5f}).empty());
    scene().Destroy(outer);
    Frames(1);
  }
}

TEST_F(PhysicsTest, ABodyUnderAFallingBodyKeepsItsOwnWorldPosition) {
  // Bodies are written back in creation order: a rider made after its carrier reads the
  // carrier's new place, whichever rider came before it. (One made before its carrier is
  // written first and then carried along, as the hierarchy says.)
  auto rider = [&](float x) -> Object& {
    Object& o = Ball({x, 1}, 0.25f);
    o.GetBehaviour<Rigidbody2D>()->gravityScale = 0;
    o.GetBehaviour<Rigidbody2D>()->SetVelocity({1, 0});  // moving: never asleep
    return o;
  };
  Object& early = rider(2);
  Object& carrier = Ball({0, 0});
  Object& late = rider(4);
  early.SetParent(&carrier);
  late.SetParent(&carrier);
  Frames(50);
  EXPECT_LT(carrier.Position().y, -4);
  EXPECT_NEAR(late.Position().x, 5, 1e-4f);
  EXPECT_NEAR(late.Position().y, 1, 1e-4f);
  EXPECT_NEAR(late.localPosition().y, 1 - carrier.Position().y, 1e-4f);
}

// --- How a crowd feels: settled piles, rebounds ---

TEST_F(PhysicsTest, APileOfBodiesSettlesWithLittleOverlapAndComesToRest) {
  // Twenty-one bodies of the enemies' sizes dropped into a bin, several deep.
  physics().gravity = {0, -9.81f};
  Wall({0, -0.5f}, {8, 1});
  Wall({-3.5f, 8}, {1, 18});
  Wall({3.5f, 8}, {1, 18});
  struct Body {
    Object* object;
    float radius;
  };
  std::vector<Body> bodies;
  for (int i = 0; i < 21; ++i) {
    const float radius = 0.5f + 0.125f * static_cast<float>(i % 3);
    const float x = -1.8f + 1.8f * static_cast<float>(i % 3) + 0.1f * static_cast<float>(i % 2);
    Object& o = Ball({x, 1 + 1.8f * static_cast<float>(i / 3)}, radius);
    o.GetBehaviour<CircleCollider2D>()->material = {0.4f, 0.1f};
    bodies.push_back({&o, radius});
  }
  Frames(250);  // 5 s
  float worstOverlap = 0, fastest = 0;
  for (size_t i = 0; i < bodies.size(); ++i) {
    const Vec2 a = bodies[i].object->Position().xy();
    worstOverlap = std::max(worstOverlap, bodies[i].radius - a.y);  // into the floor
    fastest = std::max(fastest, bodies[i].object->GetBehaviour<Rigidbody2D>()->velocity().Length());
    for (size_t j = i + 1; j < bodies.size(); ++j) {
      const Vec2 b = bodies[j].object->Position().xy();
      worstOverlap = std::max(worstOverlap, bodies[i].radius + bodies[j].radius - (a - b).Length());
    }
  }
  EXPECT_LT(worstOverlap, 0.015f);  // three times the slop Box2D allows
  EXPECT_LT(fastest, 0.05f);
}

TEST_F(PhysicsTest, AKnockPassesAlongARowOfTouchingBodies) {
  NoGravity();
  // Five enemies in a touching row, hit end on by a sixth: the knock reaches the far end,
  // nothing is lost or made on the way, and no body sinks into another by more than the
  // striker's move in one step.
  std::vector<Object*> row;
  for (int i = 0; i < 6; ++i) {
    Object& o = Ball({i == 0 ? -3.0f : static_cast<float>(i), 0}, 0.5f);
    o.GetBehaviour<CircleCollider2D>()->material = {0.9f, 0.0f};
    o.GetBehaviour<Rigidbody2D>()->angularDrag = 0;
    row.push_back(&o);
  }
  row[0]->GetBehaviour<Rigidbody2D>()->SetVelocity({3, 0});
  for (int frame = 0; frame < 100; ++frame) {
    Frames(1);
    float momentum = 0;
    for (size_t i = 0; i < row.size(); ++i) {
      momentum += row[i]->GetBehaviour<Rigidbody2D>()->velocity().x;
      if (i == 0) continue;
      ASSERT_GT(row[i]->Position().x - row[i - 1]->Position().x, 1 - 3 * kStep - 0.01f) << "frame " << frame << " body " << i;
    }
    ASSERT_NEAR(momentum, 3, 0.01f) << "frame " << frame;
  }
  EXPECT_GT(row.back()->GetBehaviour<Rigidbody2D>()->velocity().x, 0.8f);
  EXPECT_GT(row.back()->Position().x, 6);
}

TEST_F(PhysicsTest, ASleepingBodyIsPushedOutOfAWallWhenEitherGrows) {
  NoGravity();
  for (bool wallGrows : {false, true}) {
    SCOPED_TRACE(wallGrows ? "the wall grows" : "the body grows");
    BoxCollider2D& wall = Wall({1.5f, 0}, {1, 10});  // face at x = 1
    Object& ball = Ball({0, 0}, 0.5f);
    Frames(100);  // at rest for 2 s: Box2D has put it to sleep
    if (wallGrows)
      wall.SetSize({3, 10});  // face at x = 0: half the ball inside
    else
      ball.SetLocalScale({3, 3, 1});  // radius 1.5: a whole unit into the wall
    Frames(50);
    EXPECT_LT(ball.Position().x, (wallGrows ? 0 - 0.5f : 1 - 1.5f) + 0.02f);
    scene().Destroy(wall.object());
    scene().Destroy(ball);
    Frames(1);
  }
}

}  // namespace
