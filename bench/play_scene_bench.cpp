// The play scene's frame (update, physics and render) with the spawner at its cap,
// against a bare SDL and Box2D loop with the same bodies and sprites, in the same run.
// Both draw with SDL's software renderer into an offscreen 540 x 960 surface. The figure
// that matters is the ratio printed at the end; the goal is at most 1.3.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "gameplay/enemy.h"
#include "gameplay/game.h"
#include "gameplay/spawner.h"
#include "bench/offscreen.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/random.h"
#include "platform/render/draw_list_builder.h"
#include "platform/rigidbody2d.h"
#include "platform/screen.h"
#include "platform/sdl/sdl_font_backend.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sprite_renderer.h"
#include "platform/ui/ui_layout.h"
#include "scenes/content.h"
#include "scenes/play_scene.h"
#include "util/trace.h"

namespace {

constexpr int kWidth = 540, kHeight = 960;
constexpr float kPixelsPerUnit = kHeight / 10.0f;
constexpr float kFrameSeconds = 1 / 60.0f;
constexpr float kStepSeconds = 0.02f;
const std::string kContent = POPWAVE_CONTENT_DIR;


// One enemy as the bare loop recreates it.
struct BodyState {
  Vec2 position, velocity;
  float degrees, angularVelocity, radius, scale;
  int kind;
};

// The play scene run until the spawner has filled the field to its cap.
struct FilledPlayScene {
  explicit FilledPlayScene(const GameContent& content) {
    Random::Seed(3);
    engine.AddScene(0, "Play", [&content](Scene& scene) { BuildPlayScene(scene, content); });
    engine.LoadScene(0);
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
  std::vector<BodyState> Bodies(const GameContent& content) const {
    std::vector<BodyState> bodies;
    for (Enemy* e : engine.scene().FindAll<Enemy>(false)) {
      auto* rb = e->object().GetBehaviour<Rigidbody2D>();
      int kind = 0;
      for (size_t k = 0; k < content.enemyTypes.size(); ++k)
        if (content.enemyTypes[k].layer == (1 << e->object().layer())) kind = static_cast<int>(k);
      const float scale = e->object().localScale().x;
      bodies.push_back({e->object().Position().xy(), rb->velocity(), e->object().WorldRotationZ(), rb->angularVelocity(),
                        0.5f * scale, scale, kind});
    }
    return bodies;
  }
  Engine engine;
  Spawner* spawner = nullptr;
};

const GameContent& Content() {
  static const GameContent content = LoadGameContent(kContent);
  return content;
}

void BM_PlayScene(benchmark::State& state) {
  Screen::SetSize(kWidth, kHeight);
  Offscreen offscreen(kWidth, kHeight);
  SdlRenderer renderer(offscreen.renderer);
  FilledPlayScene play(Content());
  play.engine.SetRenderHook([&](Scene& scene) {
    renderer.Draw(scene, kWidth, kHeight);
    SDL_RenderFlush(offscreen.renderer);
  });
  play.engine.RunFrame(kFrameSeconds);
  const bool traced = state.range(0) != 0;
  std::FILE* traceFile = traced ? std::tmpfile() : nullptr;
  if (traceFile) Trace::OpenStream(traceFile);
  for (auto _ : state) play.engine.RunFrame(kFrameSeconds);
  Trace::Close();
  if (traceFile) std::fclose(traceFile);
  state.counters["enemies"] = play.spawner->enemyHolder->ChildCount();
  state.counters["cap"] = play.spawner->maxEnemyEntities;
}

SDL_Texture* LoadTexture(SDL_Renderer* renderer, const std::string& path, int sizePx) {
  SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
  SDL_Surface* decoded = file ? IMG_LoadSizedSVG_RW(file, sizePx, 0) : nullptr;
  if (file) SDL_RWclose(file);
  if (!decoded) throw std::runtime_error(path + ": " + IMG_GetError());
  SDL_Surface* image = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(decoded);
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, image);
  SDL_FreeSurface(image);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  return texture;
}

void AddQuad(std::vector<SDL_Vertex>& vertices, std::vector<int>& indices, Vec2 centrePx, float halfPx, float degrees) {
  const float c = std::cos(degrees * kDegreesToRadians), s = std::sin(degrees * kDegreesToRadians);
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  const int base = static_cast<int>(vertices.size());
  for (int k = 0; k < 4; ++k) {
    const float x = corners[k][0] * halfPx, y = corners[k][1] * halfPx;
    vertices.push_back({{centrePx.x + c * x - s * y, centrePx.y - (s * x + c * y)}, {255, 255, 255, 255}, {uvs[k][0], uvs[k][1]}});
  }
  for (int offset : {0, 1, 2, 0, 2, 3}) indices.push_back(base + offset);
}

void BM_BareSdlBox2d(benchmark::State& state) {
  Screen::SetSize(kWidth, kHeight);
  Offscreen offscreen(kWidth, kHeight);
  std::vector<BodyState> bodies;
  {
    FilledPlayScene play(Content());  // the same bodies the engine side measures
    bodies = play.Bodies(Content());
  }
  b2World world({0, -9.81f});
  const float halfW = 5 * static_cast<float>(kWidth) / kHeight + 0.5f, halfH = 5.5f;
  for (auto [cx, cy, w, h] : {std::array<float, 4>{-halfW, 0, 1, 2 * halfH}, {halfW, 0, 1, 2 * halfH},
                              {0, halfH, 2 * halfW, 1}, {0, -halfH, 2 * halfW, 1}}) {
    b2BodyDef def;
    def.position = {cx, cy};
    b2PolygonShape box;
    box.SetAsBox(w / 2, h / 2);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.restitution = 0.6f;
    world.CreateBody(&def)->CreateFixture(&fixture);
  }
  std::vector<b2Body*> handles;
  for (const BodyState& b : bodies) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = {b.position.x, b.position.y};
    def.angle = b.degrees * kDegreesToRadians;
    def.linearVelocity = {b.velocity.x, b.velocity.y};
    def.angularVelocity = b.angularVelocity * kDegreesToRadians;
    def.gravityScale = 0.05f;
    def.linearDamping = 0.15f;
    b2CircleShape circle;
    circle.m_radius = b.radius;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = 1;
    fixture.restitution = 0.4f;
    fixture.friction = 0.1f;
    handles.push_back(world.CreateBody(&def));
    handles.back()->CreateFixture(&fixture);
  }
  SDL_Texture* background = LoadTexture(offscreen.renderer, kContent + "/sprites/background.svg", kWidth);
  std::vector<SDL_Texture*> kinds;
  for (int k = 1; k <= 5; ++k) kinds.push_back(LoadTexture(offscreen.renderer, kContent + "/sprites/enemy_" + std::to_string(k) + ".svg", 256));

  double accumulator = 0;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  for (auto _ : state) {
    accumulator += kFrameSeconds;
    while (accumulator >= kStepSeconds) {
      world.Step(kStepSeconds, 8, 3);
      accumulator -= kStepSeconds;
    }
    SDL_SetRenderDrawColor(offscreen.renderer, 13, 15, 31, 255);
    SDL_RenderClear(offscreen.renderer);
    SDL_RenderCopy(offscreen.renderer, background, nullptr, nullptr);
    for (size_t k = 0; k < kinds.size(); ++k) {
      vertices.clear();
      indices.clear();
      for (size_t i = 0; i < handles.size(); ++i) {
        if (bodies[i].kind != static_cast<int>(k)) continue;
        const b2Vec2 p = handles[i]->GetPosition();
        AddQuad(vertices, indices, {kWidth / 2 + p.x * kPixelsPerUnit, kHeight / 2 - p.y * kPixelsPerUnit},
                bodies[i].scale * 0.5f * kPixelsPerUnit, handles[i]->GetAngle() / kDegreesToRadians);
      }
      if (!vertices.empty())
        SDL_RenderGeometry(offscreen.renderer, kinds[k], vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                           static_cast<int>(indices.size()));
    }
    SDL_RenderFlush(offscreen.renderer);
  }
  for (SDL_Texture* t : kinds) SDL_DestroyTexture(t);
  SDL_DestroyTexture(background);
  state.counters["enemies"] = static_cast<double>(bodies.size());
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median)) continue;
      const bool play = run.run_name.function_name == "BM_PlayScene";
      const bool traced = play && run.run_name.args == "1";
      auto& side = play ? (traced ? traced_ : engine_) : bare_;
      if (median || side == 0) side = run.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (bare_ > 0) std::printf("play scene / bare SDL and Box2D = %.3f (goal <= 1.3)\n", engine_ / bare_);
    if (engine_ > 0 && traced_ > 0) std::printf("play scene traced / untraced = %.3f (goal <= 1.05)\n", traced_ / engine_);
  }

 private:
  double engine_ = 0, bare_ = 0, traced_ = 0;
};

}  // namespace

// Argument 1: with the run trace on.
BENCHMARK(BM_PlayScene)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareSdlBox2d)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  Audio::UseOutput(nullptr);
  InstallSdlFontBackend();
  DrawListBuilder::AddPass(UiDrawPass());  // the HUD is drawn, as in the game
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
