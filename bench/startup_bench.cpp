// Start to first frame, whole processes, paired: each repetition spawns the real binary
// headless for one frame (every content sprite, sound and the UI font loaded, the save
// file opened, the scene built, one frame drawn and written as a screenshot) and a bare SDL
// program doing the device work alone (this benchmark run again as a child: SDL's dummy
// video, a software renderer, every content sprite decoded by SDL_image at its own size
// into a texture and drawn, the frame read back and written as a PNG), each timed from
// spawn to exit. The figure is the median of the per-pair ratios; the goal is 1.0x. The
// binary printing its version is timed too, for the cost of process start alone.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>


#include "bench/process_run.h"

namespace {

using namespace process_run;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRepetitions = 15;
constexpr double kGoalRatio = 1.0;

// popwave sits beside this benchmark in the build folder.

fs::path ScratchDir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("popwave_startup_bench_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}



double FirstFrameRun() {
  const fs::path dir = ScratchDir();
  return TimeRun(BinaryPath(), {"--frames", "1", "--fixed-dt", "0.0166", "--seed", "1", "--save", (dir / "save.db").string(),
                  "--screenshot", (dir / "first.png").string()});
}

constexpr const char* kBareFlag = "--bare-first-frame";

// The bare program, run as this benchmark's child: the same device work with nothing of
// the engine. Returns its exit status.
int BareFirstFrame(const std::string& screenshotPath) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 540, 960, 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  if (!renderer) return 1;
  std::vector<SDL_Texture*> textures;
  // Every sprite the content holds, the themes' and the interface's folders included.
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(POPWAVE_CONTENT_DIR) / "sprites")) {
    if (!entry.is_regular_file()) continue;
    SDL_Surface* surface = IMG_Load(entry.path().c_str());
    if (!surface) return 1;
    textures.push_back(SDL_CreateTextureFromSurface(renderer, surface));
    SDL_FreeSurface(surface);
  }
  SDL_RenderClear(renderer);
  for (SDL_Texture* texture : textures) SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 24, SDL_PIXELFORMAT_RGB24);
  if (!frame || SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, frame->pixels, frame->pitch) != 0 ||
      IMG_SavePNG(frame, screenshotPath.c_str()) != 0)
    return 1;
  SDL_FreeSurface(frame);
  SDL_RenderPresent(renderer);
  for (SDL_Texture* texture : textures) SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

double BareRun() {
  return TimeRun(SelfPath(), {kBareFlag, (ScratchDir() / "bare.png").string()});
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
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
  if (argc == 3 && std::string(argv[1]) == kBareFlag) return BareFirstFrame(argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!PairRatios().empty()) {
    const double median = Median(PairRatios());
    std::printf("start to first frame: median %.2fx the bare SDL program over %zu pairs (goal within %.1fx: %s)\n", median,
                PairRatios().size(), kGoalRatio, median <= kGoalRatio ? "met" : "MISSED");
  }
  std::error_code ignored;
  fs::remove_all(ScratchDir(), ignored);
  return 0;
}
