// One physics step through the engine's components (an Object with Rigidbody2D and
// CircleCollider2D per body, stepped by Scene::RunFixedStep) against bare Box2D stepping
// the same bodies, shapes and masses, in the same run. Both simulate a gas: circles
// bouncing off each other and four walls without gravity, so no body falls asleep and the
// wrapper pays its per-body work (teleport, settings and scale checks, write-back) every step.
// The figure that matters is the ratio counter; the goal is at most 1.1.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/collider2d.h"
#include "platform/engine.h"
#include "platform/physics/world_access.h"
#include "platform/physics2d.h"
#include "platform/rigidbody2d.h"

namespace {

constexpr float kStepSeconds = 0.02f;
constexpr float kRadius = 0.25f;
constexpr float kSpeed = 4.0f;
constexpr int kWarmUpSteps = 10;
constexpr int kMeasuredSteps = 50;  // one second per iteration, from a fresh room

struct Launch {
  Vec2 position, velocity;
};

// The room's half size and N non-overlapping starts with random directions, the same for
// both sides. Bodies fill about a quarter of the room.
float HalfSize(int count) { return std::sqrt(static_cast<float>(count) * 3.14159f * kRadius * kRadius / 0.25f) / 2; }

std::vector<Launch> Launches(int count) {
  const float half = HalfSize(count);
  const int perRow = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
  const float spacing = 2 * half / static_cast<float>(perRow);
  std::mt19937 random(42);
  std::uniform_real_distribution<float> angle(0, 6.2831853f);
  std::vector<Launch> launches;
  for (int i = 0; i < count; ++i) {
    const float x = -half + spacing * (0.5f + static_cast<float>(i % perRow));
    const float y = -half + spacing * (0.5f + static_cast<float>(i / perRow));
    const float a = angle(random);
    launches.push_back({{x, y}, {kSpeed * std::cos(a), kSpeed * std::sin(a)}});
  }
  return launches;
}

// Wall centres and full sizes around [-half, half]².
struct WallPlan {
  Vec2 center, size;
};
std::vector<WallPlan> WallPlans(float half) {
  const float length = 2 * half + 2;
  return {{{-half - 0.5f, 0}, {1, length}}, {{half + 0.5f, 0}, {1, length}},
          {{0, -half - 0.5f}, {length, 1}}, {{0, half + 0.5f}, {length, 1}}};
}

// Dynamic bodies still moving: a sleeping gas would measure nothing.
double AwakeBodies(const b2World& world) {
  int awake = 0;
  for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext())
    if (b->GetType() == b2_dynamicBody && b->IsAwake() && b->GetLinearVelocity().Length() > 1) ++awake;
  return awake;
}

// --- Through the engine ---

void BuildRoom(Scene& scene, int count) {
  Physics2D::Of(scene).gravity = {0, 0};
  for (const WallPlan& w : WallPlans(HalfSize(count))) {
    Object& wall = scene.CreateObject("wall");
    wall.SetPosition({w.center.x, w.center.y, 0});
    auto* box = wall.AddBehaviour<BoxCollider2D>();
    box->SetSize(w.size);
    box->material = {1, 0};
  }
  for (const Launch& l : Launches(count)) {
    Object& body = scene.CreateObject("body");
    body.SetPosition({l.position.x, l.position.y, 0});
    auto* circle = body.AddBehaviour<CircleCollider2D>();
    circle->radius = kRadius;
    circle->material = {1, 0};
    auto* rb = body.AddBehaviour<Rigidbody2D>();
    rb->angularDrag = 0;
    rb->SetVelocity(l.velocity);
  }
}

// --- Bare Box2D ---

std::unique_ptr<b2World> BareRoom(int count) {
  auto world = std::make_unique<b2World>(b2Vec2(0, 0));
  for (const WallPlan& w : WallPlans(HalfSize(count))) {
    b2BodyDef def;
    def.position.Set(w.center.x, w.center.y);
    b2Body* wall = world->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(w.size.x / 2, w.size.y / 2);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.restitution = 1;
    fixture.friction = 0;
    wall->CreateFixture(&fixture);
  }
  for (const Launch& l : Launches(count)) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(l.position.x, l.position.y);
    def.linearVelocity.Set(l.velocity.x, l.velocity.y);
    b2Body* body = world->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = kRadius;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = 1 / (3.14159265f * kRadius * kRadius);  // mass 1, as Rigidbody2D's default
    fixture.restitution = 1;
    fixture.friction = 0;
    body->CreateFixture(&fixture);
  }
  return world;
}

// --- The pair ---

using Clock = std::chrono::steady_clock;

template <class StepOnce>
double SecondsFor(StepOnce step) {
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < kMeasuredSteps; ++i) step();
  benchmark::ClobberMemory();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Each iteration builds both rooms (not timed), then times one second of each, back to back
// and in alternating order, so a busy machine slows both alike. The iteration time shown is
// the engine's; the counters give both per step and their ratio.
void BM_PhysicsStep(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  double engineSeconds = 0, box2dSeconds = 0, engineAwake = 0, box2dAwake = 0;
  bool engineFirst = true;
  for (auto _ : state) {
    Engine engine;
    engine.AddScene(0, "bench", [count](Scene& scene) { BuildRoom(scene, count); });
    engine.LoadScene(0);
    Scene& scene = engine.scene();
    std::unique_ptr<b2World> bare = BareRoom(count);
    for (int i = 0; i < kWarmUpSteps; ++i) {
      scene.RunFixedStep(kStepSeconds);
      bare->Step(kStepSeconds, 8, 3);
    }
    auto runEngine = [&] { return SecondsFor([&] { scene.RunFixedStep(kStepSeconds); }); };
    auto runBare = [&] { return SecondsFor([&] { bare->Step(kStepSeconds, 8, 3); }); };
    double engineTime = 0;
    if (engineFirst) {
      engineTime = runEngine();
      box2dSeconds += runBare();
    } else {
      box2dSeconds += runBare();
      engineTime = runEngine();
    }
    engineFirst = !engineFirst;
    engineSeconds += engineTime;
    state.SetIterationTime(engineTime);
    engineAwake += AwakeBodies(physics::WorldAccess::Of(Physics2D::Of(scene)).box2d());
    box2dAwake += AwakeBodies(*bare);
  }
  const double steps = static_cast<double>(state.iterations()) * kMeasuredSteps;
  const double iterations = static_cast<double>(state.iterations());
  state.counters["engine_us_per_step"] = engineSeconds / steps * 1e6;
  state.counters["box2d_us_per_step"] = box2dSeconds / steps * 1e6;
  state.counters["ratio"] = engineSeconds / box2dSeconds;
  state.counters["awake_engine"] = engineAwake / iterations;
  state.counters["awake_box2d"] = box2dAwake / iterations;
}
BENCHMARK(BM_PhysicsStep)->Arg(25)->Arg(250)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
