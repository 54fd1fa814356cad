// The cost of one spawn (a new enemy, dressed by its theme, and its merge test) as the
// holder grows to 1,000 enemies. The goal: it grows no faster than linearly with the
// number of enemies; the fitted complexity is printed with the results.
#include <benchmark/benchmark.h>

#include "gameplay/enemy.h"
#include "gameplay/game.h"
#include "gameplay/spawner.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/engine_internal.h"
#include "platform/object.h"
#include "platform/physics2d.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "scenes/content.h"
#include "scenes/play_scene.h"

namespace {

constexpr float kFrameSeconds = 1 / 60.0f;

const GameContent& Content() {
  static const GameContent content = LoadGameContent(POPWAVE_CONTENT_DIR);
  return content;
}

void BM_SpawnWithMergeTest(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Screen::SetSize(540, 960);
  Random::Seed(11);
  Engine engine;
  engine.AddScene(0, "Play", [](Scene& scene) { BuildPlayScene(scene, Content()); });
  engine.LoadScene(0);
  auto* spawner = engine.scene().FindFirst<Spawner>();
  spawner->SetEnabled(false);  // spawns only when the benchmark asks
  spawner->maxEnemyEntities = count + 1;
  Object& holder = *spawner->enemyHolder;
  // Fill the holder with count resting enemies spread over the field. They do not merge
  // among themselves (only a spawn runs the merge test), and they pass through each other
  // here so that setting up a thousand overlapping bodies stays quick.
  for (int a = 7; a <= 11; ++a)
    for (int b = 7; b <= 11; ++b) Physics2D::IgnoreLayerCollision(a, b, true);
  for (int i = 0; i < count; ++i) {
    Object& e = engine.scene().Instantiate(*Content().enemyTypes[1 + i % 3].prefab, &holder);
    e.SetPosition({Random::Float(-2.5f, 2.5f), Random::Float(-4.5f, 4.5f), 0});
  }
  for (int frame = 0; frame < 20; ++frame) engine.RunFrame(kFrameSeconds);  // all have appeared

  for (auto _ : state) {
    spawner->Spawn();
    state.PauseTiming();
    // Take the newcomer away again so every spawn meets the same field.
    Object* newest = holder.GetChild(holder.ChildCount() - 1);
    spawner->StopAllRoutines();
    engine.scene().Destroy(*newest);
    EngineAccess::RunEndOfFrame(engine.scene());
    state.ResumeTiming();
  }
  state.SetComplexityN(count);
  Physics2D::ResetLayerCollisions();
}
BENCHMARK(BM_SpawnWithMergeTest)->RangeMultiplier(10)->Range(10, 1000)->Arg(300)->Complexity()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  Audio::UseOutput(nullptr);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
