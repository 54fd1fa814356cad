// Start to first frame, whole processes, paired: each repetition spawns the real binary
// headless for one frame (every content sprite, sound and the UI font loaded, the save
// file opened, the scene built, one frame drawn and written as a screenshot) and the bare
// start-up of bench/first_frame_recipe.h (this benchmark run again as a child: the same
// device, file and store work with plain SDL, SDL_image, SDL_ttf and SQLite, the frame's
// sprites decoded at the sizes the game draws them and its quads drawn as the game's
// renderer draws them), each timed from spawn to exit. Both keep their save file from one
// run to the next, as a player's start finds it. The figure is the median of the per-pair
// ratios with their spread; the goal is 1.0x. The binary printing its version is timed
// too, for the cost of process start alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/first_frame_recipe.h"
#include "bench/process_run.h"
#include "bench/spread.h"
#include "platform/audio.h"
#include "platform/sdl/sdl_font_backend.h"
#include "platform/ui/ui_layout.h"
#include "scenes/content.h"

namespace {

using namespace process_run;

namespace fs = std::filesystem;

constexpr int kRepetitions = 15;
constexpr double kGoalRatio = 1.0;

fs::path ScratchDir() { return process_run::ScratchDir("startup_bench"); }

double FirstFrameRun() {
  const fs::path dir = ScratchDir();
  return TimeRun(BinaryPath(), {"--frames", "1", "--fixed-dt", "0.0166", "--seed", "1", "--save", (dir / "save.db").string(),
                  "--screenshot", (dir / "first.png").string()});
}

constexpr const char* kBareFlag = "--bare-first-frame";

// The recipe of the first frame, written once for the bare child.
const std::string& RecipePath() {
  static const std::string path = [] {
    const std::string file = (ScratchDir() / "recipe.txt").string();
    const first_frame::Recipe recipe = first_frame::TakeMenuRecipe(LoadGameContent(POPWAVE_CONTENT_DIR));
    if (recipe.UnknownTextQuads() > 0) throw std::runtime_error("the first frame draws text the recipe cannot make");
    recipe.Save(file);
    return file;
  }();
  return path;
}

double BareRun() {
  const fs::path dir = ScratchDir();
  return TimeRun(SelfPath(), {kBareFlag, RecipePath(), (dir / "bare.db").string(), (dir / "bare.png").string()});
}

// Per-pair ratios of the game's start to the bare program's, over every repetition.
std::vector<double>& PairRatios() {
  static std::vector<double> ratios;
  return ratios;
}

void BM_ProcessStartVersion(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(TimeRun(BinaryPath(), {"--version"}));
}

// Each iteration times a pair, alternating which of the two runs first, so that drift in
// the machine's load falls on both alike.
void BM_StartToFirstFramePaired(benchmark::State& state) {
  static int pair = 0;
  double game = 0, bare = 0;
  for (auto _ : state) {
    if (pair++ % 2 == 0) {
      bare = BareRun();
      game = FirstFrameRun();
    } else {
      game = FirstFrameRun();
      bare = BareRun();
    }
    state.SetIterationTime(game);
  }
  PairRatios().push_back(game / bare);
  state.counters["bare_ms"] = bare * 1000;
  state.counters["x_bare"] = game / bare;
}

BENCHMARK(BM_ProcessStartVersion)->UseManualTime()->Iterations(1)->Repetitions(5)->DisplayAggregatesOnly()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToFirstFramePaired)->UseManualTime()->Iterations(1)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == kBareFlag) return first_frame::RunBareProgram(argv[2], argv[3], argv[4]);
  Audio::UseOutput(nullptr);
  InstallSdlFontBackend();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!PairRatios().empty()) {
    const Spread ratio = Spread::Of(PairRatios());
    std::printf("start to first frame: %s the bare start-up (goal within %.1fx: %s)\n", ratio.Text().c_str(), kGoalRatio,
                ratio.median <= kGoalRatio ? "met" : "MISSED");
  }
  std::error_code ignored;
  fs::remove_all(ScratchDir(), ignored);
  return 0;
}
