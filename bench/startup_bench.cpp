// Start to first frame: the real binary run headless for one frame (every content sprite,
// sound and the UI font loaded, the save file opened, the demo scene built, one frame drawn
// and written as a screenshot), timed from spawn to exit. Baselines measured in the same run:
// the binary printing its version (process start alone), and a bare SDL program in this
// process doing the same device work (dummy video, software renderer, every sprite decoded
// into a texture and drawn once, the frame read back). The goal is a median under 300 ms.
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

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRepetitions = 15;
constexpr double kGoalSeconds = 0.300;

// popwave sits beside this benchmark in the build folder.
std::string BinaryPath() { return (fs::read_symlink("/proc/self/exe").parent_path() / "popwave").string(); }

fs::path ScratchDir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("popwave_startup_bench_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// Runs the binary with args (no shell), its output discarded; returns the wall time.
double TimeRun(std::vector<std::string> args) {
  args.insert(args.begin(), BinaryPath());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid = 0;
  int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + args[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(args[0] + " failed");
  return seconds;
}

double FirstFrameRun() {
  const fs::path dir = ScratchDir();
  return TimeRun({"--frames", "1", "--fixed-dt", "0.0166", "--seed", "1", "--save", (dir / "save.db").string(),
                  "--screenshot", (dir / "first.png").string()});
}

// The same device work with nothing of the engine: SDL's dummy video, a software renderer,
// each content sprite decoded to a texture and drawn once, the frame read back.
double BareSdlFirstFrame() {
  const auto start = Clock::now();
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw std::runtime_error(SDL_GetError());
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 540, 960, 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  if (!renderer) throw std::runtime_error(SDL_GetError());
  std::vector<SDL_Texture*> textures;
  for (const auto& entry : fs::directory_iterator(fs::path(POPWAVE_CONTENT_DIR) / "sprites")) {
    SDL_Surface* surface = IMG_Load(entry.path().c_str());
    if (!surface) continue;
    textures.push_back(SDL_CreateTextureFromSurface(renderer, surface));
    SDL_FreeSurface(surface);
  }
  SDL_RenderClear(renderer);
  for (SDL_Texture* texture : textures) SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  std::vector<uint8_t> pixels(540 * 960 * 4);
  SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), 540 * 4);
  SDL_RenderPresent(renderer);
  for (SDL_Texture* texture : textures) SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double BaselineMedian(double (*run)()) {
  std::vector<double> times;
  for (int i = 0; i < 5; ++i) times.push_back(run());
  return Median(times);
}

double BareSdlMedian() {
  static const double median = BaselineMedian(&BareSdlFirstFrame);
  return median;
}

double VersionMedian() {
  static const double median = BaselineMedian([] { return TimeRun({"--version"}); });
  return median;
}

std::vector<double>& FirstFrameTimes() {
  static std::vector<double> times;
  return times;
}

void BM_BareSdlFirstFrame(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(BareSdlFirstFrame());
}

void BM_ProcessStartVersion(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(TimeRun({"--version"}));
}

void BM_PopwaveStartToFirstFrame(benchmark::State& state) {
  const double bare = BareSdlMedian(), version = VersionMedian();
  double seconds = 0;
  for (auto _ : state) {
    seconds = FirstFrameRun();
    state.SetIterationTime(seconds);
  }
  FirstFrameTimes().push_back(seconds);
  state.counters["x_bare_sdl"] = seconds / bare;
  state.counters["x_process_start"] = seconds / version;
}

BENCHMARK(BM_BareSdlFirstFrame)->UseManualTime()->Iterations(1)->Repetitions(kRepetitions)->DisplayAggregatesOnly()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessStartVersion)->UseManualTime()->Iterations(1)->Repetitions(kRepetitions)->DisplayAggregatesOnly()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PopwaveStartToFirstFrame)->UseManualTime()->Iterations(1)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!FirstFrameTimes().empty()) {
    const double median = Median(FirstFrameTimes());
    std::printf("start to first frame: median %.1f ms (goal under %.0f ms: %s), %.2fx the bare SDL start\n",
                median * 1000, kGoalSeconds * 1000, median < kGoalSeconds ? "met" : "MISSED", median / BareSdlMedian());
  }
  std::error_code ignored;
  fs::remove_all(ScratchDir(), ignored);
  return 0;
}
