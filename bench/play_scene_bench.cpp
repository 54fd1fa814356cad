// The play scene's frame (update, physics, the UI phase and render, HUD included) with the
// spawner at its cap, against a bare SDL and Box2D loop doing the same work, in the same
// run. Both draw with SDL's software renderer into an offscreen 540 x 960 surface.
//
// The bare loop is made from the engine's scene, once: a Box2D world with the scene's
// bodies and shapes (each collider's size, offset and material, each body's mass, drag,
// gravity scale, velocity and frozen rotation, the scene's layer collision switches as
// collision filters, the same solver iterations, continuous collision only in steps where
// a body could pass through a shape, as the engine decides it), stepped at the same fixed
// 0.02 s; and the frame's quads (background, enemies, HUD) with the game renderer's own
// textures, blending and batching (bench/bare_draw.h), each enemy's quads moved every
// frame with its Box2D body. The figure is the ratio per pair of blocks (bench/paired.h)
// with its spread; the goal is at most 1.3. A second pair runs the same frames drawing
// nothing, as a headless run does, against the bare loop's physics alone: the cost of the
// engine and the game beyond the simulation. The trace's cost is a third pair: the same
// frame with the run trace on against off.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bare_draw.h"
#include "bench/offscreen.h"
#include "bench/paired.h"
#include "bench/process_run.h"
#include "bench/spread.h"
#include "gameplay/game.h"
#include "gameplay/spawner.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/collider2d.h"
#include "platform/engine.h"
#include "platform/physics2d.h"
#include "platform/random.h"
#include "bench/engine_drawing.h"
#include "platform/rigidbody2d.h"
#include "platform/saved_values.h"
#include "platform/screen.h"
#include "platform/sdl/sdl_font_backend.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sprite_renderer.h"
#include "platform/storage/sqlite_saved_values.h"
#include "platform/ui/ui_input.h"
#include "platform/ui/ui_layout.h"
#include "scenes/content.h"
#include "scenes/play_scene.h"
#include "util/trace.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 540, kHeight = 960;
constexpr float kFrameSeconds = 1 / 60.0f;
constexpr float kStepSeconds = 0.02f;
constexpr int kVelocityIterations = 6, kPositionIterations = 3;  // the engine's solver settings
constexpr int kPairs = 15;
constexpr int kFramesPerBlock = 30;
constexpr double kGoal = 1.3;
const std::string kContent = POPWAVE_CONTENT_DIR;

const GameContent& Content() {
  static const GameContent content = LoadGameContent(kContent);
  return content;
}

std::string ScratchSavePath() { return (process_run::ScratchDir("play_bench") / "save.db").string(); }

// The play scene run until the spawner has filled the field to its cap, drawn every frame
// by the game's renderer, on a SQLite save file as the game keeps it. Built once for every
// case, so all of them see one scene.
struct FilledPlayScene {
  FilledPlayScene()
      : previousStore(SavedValues::Install(SqliteSavedValues::Open(ScratchSavePath()))),
        offscreen(kWidth, kHeight),
        renderer(offscreen.renderer),
        drawing(renderer) {
    Random::Seed(3);
    engine.SetUiInputHook(UiInput::Hook());  // layout and touches, as the game runs them
    engine.AddDrawPass(UiDrawPass());        // the HUD is drawn, as in the game
    engine.AddScene(0, "Play", [](Scene& scene) { BuildPlayScene(scene, Content()); });
    engine.LoadScene(0);
    SetDrawing(true);
    spawner = engine.scene().FindFirst<Spawner>();
    // The wave loop would end the first wave after 10 s; the field here keeps the HUD of a
    // running wave and the spawner on until the cap.
    engine.RunFrame(kFrameSeconds);
    engine.scene().FindFirst<Game>()->SetEnabled(false);
    spawner->SetEnabled(true);
    for (int frame = 0; frame < 6000 && spawner->enemyHolder->ChildCount() < spawner->maxEnemyEntities; ++frame)
      engine.RunFrame(kFrameSeconds);
    for (int frame = 0; frame < 60; ++frame) engine.RunFrame(kFrameSeconds);  // merges settle
  }
  // Off: frames run as a headless run runs them, drawing nothing.
  void SetDrawing(bool draw) {
    if (!draw) {
      engine.SetRenderHook({});
      return;
    }
    engine.SetRenderHook([this](Scene&) {
      drawing.Draw(engine, kWidth, kHeight);
      SDL_RenderFlush(offscreen.renderer);
    });
  }
  ~FilledPlayScene() {
    engine.SetRenderHook({});
    SavedValues::Install(std::move(previousStore));  // closes the save file
    process_run::RemoveSaveFile(ScratchSavePath());
    std::error_code ignored;
    fs::remove(process_run::ScratchDir("play_bench"), ignored);
  }
  std::unique_ptr<SavedValues> previousStore;
  Offscreen offscreen;
  SdlRenderer renderer;
  EngineDrawing drawing;  // every frame of the engine while drawing is on, as the game draws it
  Engine engine;
  Spawner* spawner = nullptr;
};

std::unique_ptr<FilledPlayScene>& PlaySlot() {
  static std::unique_ptr<FilledPlayScene> play;
  return play;
}

FilledPlayScene& SharedPlay() {
  if (!PlaySlot()) {
    Screen::SetSize(kWidth, kHeight);
    PlaySlot() = std::make_unique<FilledPlayScene>();
  }
  return *PlaySlot();
}

// The scene's physics as a plain Box2D world, and its frame as bare drawing whose enemy
// quads follow their bodies.
class BareLoop {
 public:
  explicit BareLoop(FilledPlayScene& play)
      : renderer_(play.offscreen.renderer),
        world_(ToB2(Physics2D::Of(play.engine.scene()).gravity)),
        textures_(play.offscreen.renderer, play.renderer.textures()) {
    Scene& scene = play.engine.scene();
    MakeBodies(scene);
    const Camera* camera = Camera::Main(scene);
    cameraCentre_ = camera ? camera->object().Position().xy() : Vec2{};
    ppu_ = kHeight / (2 * (camera ? camera->orthographicSize : 5.0f));
    frame_ = BareFrame::Make(play.drawing.list, textures_.Function());
    AttachQuads(scene, play.drawing.list);
  }
  // One frame: the physics steps, the enemy quads moved, and (when draw) the frame drawn.
  void RunFrame(bool draw = true) {
    accumulator_ += kFrameSeconds;
    while (accumulator_ + 1e-7 >= kStepSeconds) {
      world_.SetContinuousPhysics(MayTunnel());
      world_.Step(kStepSeconds, kVelocityIterations, kPositionIterations);
      accumulator_ -= kStepSeconds;
    }
    for (const Attached& a : attached_) {
      const b2Vec2 p = a.body->GetPosition();
      const b2Rot r(a.body->GetAngle());
      SDL_Vertex* v = frame_.commands[a.command].quad.vertices;
      for (int k = 0; k < 4; ++k) {
        const b2Vec2 w = p + b2Mul(r, a.local[k]);
        v[k].position = {kWidth / 2.0f + (w.x - cameraCentre_.x) * ppu_, kHeight / 2.0f - (w.y - cameraCentre_.y) * ppu_};
      }
    }
    if (!draw) return;
    frame_.Draw(renderer_);
    SDL_RenderFlush(renderer_);
  }

  size_t bodies() const { return bodies_.size(); }
  size_t movingQuads() const { return attached_.size(); }
  size_t quads() const { return frame_.QuadCount(); }

 private:
  struct Attached {
    size_t command;      // in frame_.commands
    b2Body* body;
    b2Vec2 local[4];     // the quad's corners in the body's frame, world units
  };

  static b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }

  void MakeBodies(Scene& scene) {
    std::map<const Rigidbody2D*, b2Body*> made;
    b2Body* ground = nullptr;
    for (Collider2D* collider : scene.FindAll<Collider2D>(false)) {
      if (!collider->enabled()) continue;
      Rigidbody2D* rb = collider->attachedRigidbody();
      b2Body*& body = rb ? made[rb] : ground;
      if (!body) body = MakeBody(rb);
      AddShape(*body, *collider, rb);
    }
    for (auto& [rb, body] : made) {
      bodies_.push_back(body);
      if (body->GetType() != b2_dynamicBody) continue;
      b2MassData data;
      body->GetMassData(&data);
      const float mass = std::max(1e-4f, rb->mass);
      data.I = data.mass > 0 ? data.I * (mass / data.mass) : 0;
      data.mass = mass;
      body->SetMassData(&data);
    }
  }

  b2Body* MakeBody(const Rigidbody2D* rb) {
    b2BodyDef def;
    if (rb) {
      const Object& o = rb->object();
      def.type = rb->bodyType == BodyType::Dynamic ? b2_dynamicBody
                 : rb->bodyType == BodyType::Kinematic ? b2_kinematicBody : b2_staticBody;
      def.position = ToB2(o.Position().xy());
      def.angle = o.WorldRotationZ() * kDegreesToRadians;
      def.linearVelocity = ToB2(rb->velocity());
      def.angularVelocity = rb->freezeRotation ? 0 : rb->angularVelocity() * kDegreesToRadians;
      def.linearDamping = std::max(0.0f, rb->drag);
      def.angularDamping = std::max(0.0f, rb->angularDrag);
      def.gravityScale = rb->gravityScale;
      def.fixedRotation = rb->freezeRotation;
    }
    return world_.CreateBody(&def);
  }

  // The collider's shape in its body's frame, at the object's world scale.
  void AddShape(b2Body& body, const Collider2D& collider, const Rigidbody2D* rb) {
    const Object& o = collider.object();
    const Mat4 toWorld = o.LocalToWorld();
    const Vec3 scale = o.LossyScale();
    const Vec3 centre = toWorld.MultiplyPoint({collider.offset.x, collider.offset.y, 0});
    const b2Vec2 local = body.GetLocalPoint(ToB2(centre.xy()));
    const float turn = o.WorldRotationZ() * kDegreesToRadians - body.GetAngle();
    b2CircleShape circle;
    b2PolygonShape box;
    b2FixtureDef def;
    if (const auto* c = dynamic_cast<const CircleCollider2D*>(&collider)) {
      circle.m_p = local;
      circle.m_radius = c->radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
      def.shape = &circle;
      smallestCircle_ = rb ? std::min(smallestCircle_, circle.m_radius) : smallestCircle_;
    } else if (const auto* b = dynamic_cast<const BoxCollider2D*>(&collider)) {
      box.SetAsBox(b->size.x * std::fabs(scale.x) / 2, b->size.y * std::fabs(scale.y) / 2, local, turn);
      def.shape = &box;
      if (rb) smallestCircle_ = 0;  // a moving box: continuous collision whenever anything moves
    } else {
      return;
    }
    def.density = 1;
    def.friction = collider.material.friction;
    def.restitution = collider.material.bounciness;
    def.isSensor = collider.isTrigger;
    // Box2D filters with 16 bits; the play scene's layers (0 and the enemies' 7 to 11) fit.
    const int layer = o.layer();
    def.filter.categoryBits = static_cast<uint16_t>(1u << (layer % 16));
    uint16_t mask = 0;
    for (int other = 0; other < 16; ++other)
      if (!Physics2D::GetIgnoreLayerCollision(layer, other)) mask = static_cast<uint16_t>(mask | (1u << other));
    def.filter.maskBits = mask;
    body.CreateFixture(&def);
  }

  // The engine's rule: continuous collision for a step only when some body could move, in
  // that step, by half the radius of the smallest moving circle.
  bool MayTunnel() const {
    const float gravity = world_.GetGravity().Length();
    float travel = 0;
    for (const b2Body* body : bodies_) {
      if (body->GetType() != b2_dynamicBody || !body->IsAwake()) continue;
      const float speed = body->GetLinearVelocity().Length() + kStepSeconds * gravity * std::fabs(body->GetGravityScale());
      travel = std::max(travel, kStepSeconds * speed);
    }
    return !(2 * travel <= 0.5f * smallestCircle_);
  }

  // Each quad drawn for a sprite on a body's object (or under it) moves with that body.
  void AttachQuads(Scene& scene, const DrawList& list) {
    std::vector<bool> taken(frame_.commands.size(), false);
    for (SpriteRenderer* sprite : scene.FindAll<SpriteRenderer>(false)) {
      if (!sprite->enabled() || !sprite->sprite) continue;
      const Rigidbody2D* rb = sprite->object().GetBehaviour<Rigidbody2D>();
      for (const Object* o = &sprite->object(); !rb && o->parent(); o = o->parent()) rb = o->parent()->GetBehaviour<Rigidbody2D>();
      if (!rb) continue;
      b2Body* body = BodyAt(rb->object().Position().xy());
      if (!body) continue;
      const Vec2 at = sprite->object().Position().xy();
      const Vec2 px{kWidth / 2.0f + (at.x - cameraCentre_.x) * ppu_, kHeight / 2.0f - (at.y - cameraCentre_.y) * ppu_};
      // The quad of this sprite centred nearest to its object.
      size_t best = frame_.commands.size();
      float bestDistance = 4;  // pixels
      for (size_t i = 0; i < frame_.commands.size(); ++i) {
        const BareCommand& c = frame_.commands[i];
        if (taken[i] || c.kind != BareCommand::Kind::Quad || list.commands[c.quad.listIndex].quad.sprite != sprite->sprite.get())
          continue;
        const SDL_Vertex* v = c.quad.vertices;
        const float cx = (v[0].position.x + v[2].position.x) / 2, cy = (v[0].position.y + v[2].position.y) / 2;
        const float d = std::hypot(cx - px.x, cy - px.y);
        if (d < bestDistance) {
          bestDistance = d;
          best = i;
        }
      }
      if (best == frame_.commands.size()) continue;
      taken[best] = true;
      Attached a{best, body, {}};
      const b2Rot r(body->GetAngle());
      for (int k = 0; k < 4; ++k) {
        const SDL_FPoint& v = frame_.commands[best].quad.vertices[k].position;
        const b2Vec2 w{(v.x - kWidth / 2.0f) / ppu_ + cameraCentre_.x, (kHeight / 2.0f - v.y) / ppu_ + cameraCentre_.y};
        a.local[k] = b2MulT(r, w - body->GetPosition());
      }
      attached_.push_back(a);
    }
  }

  b2Body* BodyAt(Vec2 position) const {
    for (b2Body* body : bodies_)
      if (std::hypot(body->GetPosition().x - position.x, body->GetPosition().y - position.y) < 1e-4f) return body;
    return nullptr;
  }

  SDL_Renderer* renderer_;
  b2World world_;
  std::vector<b2Body*> bodies_;
  float smallestCircle_ = 1e9f;
  double accumulator_ = 0;
  Vec2 cameraCentre_;
  float ppu_ = 96;
  BareTextures textures_;
  BareFrame frame_;
  std::vector<Attached> attached_;
};

std::vector<double>& BareRatios() {
  static std::vector<double> ratios;
  return ratios;
}
std::vector<double>& HeadlessRatios() {
  static std::vector<double> ratios;
  return ratios;
}
std::vector<double>& TraceRatios() {
  static std::vector<double> ratios;
  return ratios;
}

void BM_PlaySceneVsBarePaired(benchmark::State& state) {
  static int pair = 0;
  FilledPlayScene& play = SharedPlay();
  play.engine.RunFrame(kFrameSeconds);
  BareLoop bare(play);
  PairTimes times;
  for (auto _ : state) {
    times = TimePair(pair++, kFramesPerBlock, [&play] { play.engine.RunFrame(kFrameSeconds); }, [&bare] { bare.RunFrame(); });
    state.SetIterationTime(times.firstSeconds);
  }
  BareRatios().push_back(times.Ratio());
  state.counters["bare_us"] = times.secondSeconds * 1e6;
  state.counters["x_bare"] = times.Ratio();
  state.counters["enemies"] = play.spawner->enemyHolder->ChildCount();
  state.counters["quads"] = play.renderer.lastFrame().quads;
  state.counters["bareQuads"] = static_cast<double>(bare.quads());
  state.counters["bareMoving"] = static_cast<double>(bare.movingQuads());
  state.counters["bareBodies"] = static_cast<double>(bare.bodies());
}

// The same frames drawing nothing, as a headless run runs them, against the bare loop's
// physics and bookkeeping alone: what the engine and the game cost beyond the simulation.
void BM_PlaySceneHeadlessPaired(benchmark::State& state) {
  static int pair = 0;
  FilledPlayScene& play = SharedPlay();
  play.engine.RunFrame(kFrameSeconds);
  BareLoop bare(play);
  play.SetDrawing(false);
  PairTimes times;
  for (auto _ : state) {
    times = TimePair(pair++, kFramesPerBlock, [&play] { play.engine.RunFrame(kFrameSeconds); }, [&bare] { bare.RunFrame(false); });
    state.SetIterationTime(times.firstSeconds);
  }
  play.SetDrawing(true);
  HeadlessRatios().push_back(times.Ratio());
  state.counters["bare_us"] = times.secondSeconds * 1e6;
  state.counters["x_bare"] = times.Ratio();
}

void BM_PlaySceneTracedPaired(benchmark::State& state) {
  static int pair = 0;
  FilledPlayScene& play = SharedPlay();
  std::FILE* traceFile = std::tmpfile();
  PairTimes times;
  for (auto _ : state) {
    times = TimePair(pair++, kFramesPerBlock,
                     [&] {
                       if (!Trace::On()) Trace::OpenStream(traceFile);
                       play.engine.RunFrame(kFrameSeconds);
                     },
                     [&] {
                       if (Trace::On()) Trace::Close();
                       play.engine.RunFrame(kFrameSeconds);
                     });
    state.SetIterationTime(times.firstSeconds);
  }
  Trace::Close();
  std::fclose(traceFile);
  TraceRatios().push_back(times.Ratio());
  state.counters["untraced_us"] = times.secondSeconds * 1e6;
  state.counters["x_untraced"] = times.Ratio();
}

// The headless frame alone, unpaired: for profiling what the engine side spends.
void BM_PlaySceneHeadlessFrame(benchmark::State& state) {
  FilledPlayScene& play = SharedPlay();
  play.SetDrawing(false);
  for (auto _ : state) play.engine.RunFrame(kFrameSeconds);
  play.SetDrawing(true);
}

}  // namespace

BENCHMARK(BM_PlaySceneHeadlessFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlaySceneVsBarePaired)->UseManualTime()->Iterations(1)->Repetitions(kPairs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlaySceneHeadlessPaired)->UseManualTime()->Iterations(1)->Repetitions(kPairs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlaySceneTracedPaired)->UseManualTime()->Iterations(1)->Repetitions(kPairs)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  Audio::UseOutput(nullptr);
  InstallSdlFontBackend();
  benchmark::Initialize(&argc, argv);
  benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (!BareRatios().empty()) {
    const Spread ratio = Spread::Of(BareRatios());
    std::printf("play scene / bare SDL and Box2D = %s (goal <= %.1f: %s)\n", ratio.Text("%.3f").c_str(), kGoal,
                ratio.median <= kGoal ? "met" : "MISSED");
  }
  if (!HeadlessRatios().empty())
    std::printf("headless play frame / bare Box2D steps = %s (later goal: half of today's)\n",
                Spread::Of(HeadlessRatios()).Text("%.2f").c_str());
  if (!TraceRatios().empty())
    std::printf("play scene traced / untraced = %s (goal <= 1.05)\n", Spread::Of(TraceRatios()).Text("%.3f").c_str());
  PlaySlot().reset();
  return 0;
}
