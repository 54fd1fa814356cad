// Update and render of N rotating, tinted sprites through the engine (objects with a
// SpriteRenderer and a spinning behaviour, Engine::RunFrame, SdlRenderer::Draw: the draw
// list built, then rasterised) against a bare SDL loop drawing the same N textured,
// rotated, tinted quads with SDL_RenderGeometry. Both run on SDL's software renderer into
// an offscreen 540 x 960 surface, so the figure that matters is the ratio, printed at the
// end for each N. With bg:1 both draw the game's opaque background first: the bare loop
// as one unblended copy and no clear, the best it can do; BM_BareSdlClearBlend draws it
// the naive way (a clear, then a blended copy) to show what skipping those saves.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/offscreen.h"
#include "platform/camera.h"
#include "bench/engine_drawing.h"
#include "platform/engine.h"
#include "platform/image.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sprite_renderer.h"
#include "platform/time.h"

namespace {

constexpr int kWidth = 540, kHeight = 960;
constexpr float kPixelsPerUnit = kHeight / 10.0f;  // orthographic size 5
// Arg 1 picks the on-screen size: 58 px sprites (an enemy's typical size, where the
// software rasteriser's fill dominates) or 6 px ones (where the per-sprite CPU work shows).
float SpriteUnits(const benchmark::State& state) { return state.range(1) != 0 ? 0.6f : 0.06f; }
constexpr float kDegreesPerSecond = 90;
constexpr float kFrameSeconds = 1 / 60.0f;
const std::string kSpritePath = std::string(POPWAVE_CONTENT_DIR) + "/sprites/enemy_1.svg";
const std::string kBackgroundPath = std::string(POPWAVE_CONTENT_DIR) + "/sprites/background.svg";

// Where each sprite sits, how it is turned and tinted: the same for both sides.
struct Placement {
  float x, y, degrees;
  Color tint;
};

std::vector<Placement> Placements(int count) {
  std::mt19937 random(42);
  std::uniform_real_distribution<float> x(-2.7f, 2.7f), y(-5, 5), turn(0, 360), channel(0.3f, 1);
  std::vector<Placement> placements;
  for (int i = 0; i < count; ++i) placements.push_back({x(random), y(random), turn(random),
                                                        {channel(random), channel(random), channel(random), 0.9f}});
  return placements;
}


// --- Engine side ---

class Spinner : public Behaviour {
 protected:
  void Update() override { object().Rotate({0, 0, kDegreesPerSecond * Time::DeltaTime()}); }
};

void BM_Engine(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Offscreen offscreen(kWidth, kHeight);
  SdlRenderer renderer(offscreen.renderer);
  SpriteRef sprite = Sprites::Load(kSpritePath, 256 / SpriteUnits(state));
  SpriteRef background = state.range(2) != 0 ? Sprites::Load(kBackgroundPath) : nullptr;
  Engine engine;
  engine.AddScene(0, "bench", [&](Scene& scene) {
    scene.CreateObject("Camera").AddBehaviour<Camera>();
    if (background) scene.CreateObject("Background").AddBehaviour<Image>()->sprite = background;
    for (const Placement& p : Placements(count)) {
      Object& o = scene.CreateObject("Sprite");
      o.SetPosition({p.x, p.y, 0});
      o.SetLocalRotation({0, 0, p.degrees});
      auto* r = o.AddBehaviour<SpriteRenderer>();
      r->sprite = sprite;
      r->color = p.tint;
      o.AddBehaviour<Spinner>();
    }
  });
  EngineDrawing drawing(renderer);
  engine.SetRenderHook([&](Scene&) {
    drawing.Draw(engine, kWidth, kHeight);
    SDL_RenderFlush(offscreen.renderer);
  });
  engine.LoadScene(0);
  engine.RunFrame(kFrameSeconds);  // the Start step, and the texture made
  for (auto _ : state) engine.RunFrame(kFrameSeconds);
  state.counters["geometryCalls"] = renderer.lastFrame().geometryCalls;
  state.counters["cleared"] = renderer.lastFrame().cleared;
}

// --- Baseline: the same quads drawn by hand ---

// The image at path as an ARGB8888 texture (at its own size, as the engine rasterises it
// on this output): a texture in another format would make the software renderer convert
// pixels on every draw.
SDL_Texture* LoadTexture(SDL_Renderer* renderer, const std::string& path, SDL_BlendMode blend) {
  SDL_Surface* decoded = IMG_Load(path.c_str());
  if (!decoded) throw std::runtime_error(path + ": " + IMG_GetError());
  SDL_Surface* image = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(decoded);
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, image);
  SDL_FreeSurface(image);
  SDL_SetTextureBlendMode(texture, blend);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  return texture;
}

// Background 0: none, a clear; 1: an opaque background copied without blending and no
// clear; 2: a clear, then the background copied with blending.
void BareSdl(benchmark::State& state, int backgroundMode) {
  const int count = static_cast<int>(state.range(0));
  Offscreen offscreen(kWidth, kHeight);
  SDL_Texture* texture = LoadTexture(offscreen.renderer, kSpritePath, SDL_BLENDMODE_BLEND);
  SDL_Texture* background = backgroundMode == 0 ? nullptr
                            : LoadTexture(offscreen.renderer, kBackgroundPath,
                                          backgroundMode == 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);

  std::vector<Placement> placements = Placements(count);
  std::vector<SDL_Vertex> vertices(4 * static_cast<size_t>(count));
  std::vector<int> indices;
  for (int i = 0; i < count; ++i)
    for (int offset : {0, 1, 2, 0, 2, 3}) indices.push_back(4 * i + offset);
  auto byte = [](float c) { return static_cast<Uint8>(std::lround(c * 255)); };
  const float half = SpriteUnits(state) / 2 * kPixelsPerUnit;
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};

  const SDL_FRect whole{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    if (backgroundMode != 1) {
      SDL_SetRenderDrawColor(offscreen.renderer, 15, 18, 31, 255);
      SDL_RenderClear(offscreen.renderer);
    }
    if (background) SDL_RenderCopyF(offscreen.renderer, background, nullptr, &whole);
    for (int i = 0; i < count; ++i) {
      Placement& p = placements[static_cast<size_t>(i)];
      p.degrees += kDegreesPerSecond * kFrameSeconds;
      float c = std::cos(p.degrees * kDegreesToRadians), s = std::sin(p.degrees * kDegreesToRadians);
      float cx = kWidth / 2 + p.x * kPixelsPerUnit, cy = kHeight / 2 - p.y * kPixelsPerUnit;
      SDL_Color tint{byte(p.tint.r), byte(p.tint.g), byte(p.tint.b), byte(p.tint.a)};
      for (int k = 0; k < 4; ++k) {
        float x = corners[k][0] * half, y = corners[k][1] * half;
        vertices[static_cast<size_t>(4 * i + k)] = {{cx + c * x - s * y, cy - (s * x + c * y)}, tint, {uvs[k][0], uvs[k][1]}};
      }
    }
    SDL_RenderGeometry(offscreen.renderer, texture, vertices.data(), static_cast<int>(vertices.size()),
                       indices.data(), static_cast<int>(indices.size()));
    SDL_RenderFlush(offscreen.renderer);
  }
  SDL_DestroyTexture(texture);
  if (background) SDL_DestroyTexture(background);
}

void BM_BareSdl(benchmark::State& state) { BareSdl(state, static_cast<int>(state.range(2))); }
void BM_BareSdlClearBlend(benchmark::State& state) { BareSdl(state, 2); }

// Engine and baseline alternate for each size, so drift in the machine's speed during
// the run touches both sides alike.
void RegisterInterleaved() {
  auto add = [](const char* name, void (*function)(benchmark::State&), int n, int large, int bg) {
    benchmark::RegisterBenchmark(name, function)->ArgNames({"n", "large", "bg"})->Args({n, large, bg})->Unit(benchmark::kMicrosecond);
  };
  for (int large : {1, 0})
    for (int n : {25, 250, 2500})
      for (auto [name, function] : {std::pair{"BM_Engine", &BM_Engine}, {"BM_BareSdl", &BM_BareSdl}}) add(name, function, n, large, 0);
  for (int n : {25, 250}) {
    add("BM_Engine", &BM_Engine, n, 1, 1);
    add("BM_BareSdl", &BM_BareSdl, n, 1, 1);
    add("BM_BareSdlClearBlend", &BM_BareSdlClearBlend, n, 1, 1);
  }
}

// Prints the usual table, then the engine / bare ratio for each N.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      // A single run's time, or the median when repetitions are asked for.
      bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type != Run::RT_Iteration && !median) continue;
      const std::string& name = run.run_name.function_name;
      auto& side = name == "BM_Engine" ? engine_ : name == "BM_BareSdl" ? bare_ : naive_;
      if (median || !side.count(run.run_name.args)) side[run.run_name.args] = run.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [n, engineTime] : engine_)
      if (auto it = bare_.find(n); it != bare_.end() && it->second > 0)
        std::printf("%-22s engine / bare SDL = %.3f (goal <= 1.25)\n", n.c_str(), engineTime / it->second);
    for (const auto& [n, naiveTime] : naive_)
      if (auto it = engine_.find(n); it != engine_.end() && it->second > 0)
        std::printf("%-22s clear + blended background / engine = %.3f\n", n.c_str(), naiveTime / it->second);
  }

 private:
  std::map<std::string, double> engine_, bare_, naive_;
};

}  // namespace

int main(int argc, char** argv) {
  RegisterInterleaved();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
