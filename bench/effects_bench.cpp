// The cost of the per-frame theme effects: a play field at the spawner's cap where every
// enemy carries Bubble, Noise or Eyeball, against the same field (the same themes, sprites
// and decorations, the same bodies in the same places) with the effects left out. Frames
// run update, physics and routines, without drawing. The figure that matters is the ratio
// counter; the goal is at most 1.15.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "gameplay/enemy.h"
#include "gameplay/spawner.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/object.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "scenes/content.h"
#include "scenes/play_scene.h"
#include "gameplay/effect.h"
#include "themes/themes.h"

namespace {

constexpr float kFrameSeconds = 1 / 60.0f;
constexpr int kWarmUpFrames = 60;
constexpr int kMeasuredFrames = 300;  // five seconds of play: every Eyeball blinks once

const GameContent& Content() {
  static const GameContent content = LoadGameContent(POPWAVE_CONTENT_DIR);
  return content;
}

// The shipped themes whose effects work every frame, with or without their effect.
std::vector<Theme> PerFrameThemes(bool withEffects) {
  std::vector<Theme> themes;
  for (const Theme& theme : Content().themes->list)
    if (theme.behaviourName == "Bubble" || theme.behaviourName == "Noise" || theme.behaviourName == "Eyeball") {
      themes.push_back(theme);
      if (!withEffects) themes.back().behaviourName.clear();
    }
  return themes;
}

// The play scene with its spawner off and its holder filled to the cap, one enemy of the
// three smaller kinds after another on a grid, each dressed in the next of the themes.
class Field {
 public:
  explicit Field(const std::vector<Theme>& themes) {
    Random::Seed(5);
    engine_.AddScene(0, "Play", [](Scene& scene) { BuildPlayScene(scene, Content()); });
    engine_.LoadScene(0);
    Scene& scene = engine_.scene();
    auto* spawner = scene.FindFirst<Spawner>();
    spawner->SetEnabled(false);
    auto* dresser = scene.FindFirst<Themes>();
    const int cap = spawner->maxEnemyEntities;
    for (int i = 0; i < cap; ++i) {
      const EnemyType& type = Content().enemyTypes[static_cast<size_t>(i % 3)];
      Object& o = scene.Instantiate(*type.prefab, spawner->enemyHolder);
      o.SetPosition({-2.2f + 1.1f * static_cast<float>(i % 5), -3.6f + 1.6f * static_cast<float>(i / 5), 0});
      Enemy* enemy = o.GetBehaviour<Enemy>();
      enemy->maxRandomVelocity = 0;  // Eyeball stops its enemy; all start at rest alike
      dresser->Dress(*enemy, themes[static_cast<size_t>(i) % themes.size()]);
    }
    enemies_ = cap;
    effects_ = static_cast<int>(scene.FindAll<Effect>().size());
    for (int frame = 0; frame < kWarmUpFrames; ++frame) engine_.RunFrame(kFrameSeconds);
  }

  double TimeFrames() {
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < kMeasuredFrames; ++frame) engine_.RunFrame(kFrameSeconds);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  int enemies() const { return enemies_; }
  int effects() const { return effects_; }

 private:
  Engine engine_;
  int enemies_ = 0;
  int effects_ = 0;
};

// Each iteration builds each field in turn (not timed) and times its frames, the two in
// alternating order so that a busy machine slows both alike. The iteration time shown is
// that of the field with effects.
void BM_PerFrameEffects(benchmark::State& state) {
  Screen::SetSize(540, 960);
  const std::vector<Theme> with = PerFrameThemes(true), without = PerFrameThemes(false);
  double withSeconds = 0, withoutSeconds = 0;
  int enemies = 0, effects = 0, bareEffects = 0;
  bool withFirst = true;
  for (auto _ : state) {
    double withTime = 0;
    auto runWith = [&] {
      Field field(with);
      enemies = field.enemies();
      effects = field.effects();
      withTime = field.TimeFrames();
    };
      auto runWithout = [&] {
      Field field(without);
      bareEffects = field.effects();
      withoutSeconds += field.TimeFrames();
    };
    if (withFirst) {
      runWith();
      runWithout();
    } else {
      runWithout();
      runWith();
    }
    withFirst = !withFirst;
    withSeconds += withTime;
    state.SetIterationTime(withTime);
  }
  const double frames = static_cast<double>(state.iterations()) * kMeasuredFrames;
  state.counters["enemies"] = enemies;
  state.counters["effects"] = effects;
  state.counters["effects_in_bare"] = bareEffects;
  state.counters["effects_us_per_frame"] = withSeconds / frames * 1e6;
  state.counters["bare_us_per_frame"] = withoutSeconds / frames * 1e6;
  state.counters["ratio"] = withSeconds / withoutSeconds;
}
BENCHMARK(BM_PerFrameEffects)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  Audio::UseOutput(nullptr);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
