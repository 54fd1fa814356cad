// A headless scripted run of the play scene: 100,000 frames at 1/60 s of game time (about
// 28 minutes of play) with fingers sweeping the field the whole time, timed on the wall
// clock. The figure is how many times faster than real time the run simulates; the goal
// is at least 1,000x. Cases:
//   BM_HeadlessRun          in this process: the play scene from content, the headless SDL
//                           device, the frame loop drawing only what is read (nothing here),
//                           an in-memory store, log lines counted instead of written;
//   BM_HeadlessRunDrawn     the same loop drawing and presenting every frame, fewer frames,
//                           to show what the frames nobody reads used to cost;
//   BM_BinaryRun            the real binary as a whole process (--frames, --fixed-dt,
//                           --script, its own save file, its log to /dev/null).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// The frame loop is part of the application, not of a library the benchmarks link, so
// its one source is compiled in here.
#include "app/frame_loop.cpp"  // NOLINT(bugprone-suspicious-include)
#include "platform/application.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/headless/touch_script.h"
#include "platform/log.h"
#include "platform/memory_saved_values.h"
#include "platform/particle_system.h"
#include "platform/random.h"
#include "platform/saved_values.h"
#include "platform/sdl/sdl_device.h"
#include "scenes/content.h"
#include "scenes/scenes.h"

#include "bench/process_run.h"

namespace {

using namespace process_run;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 540, kHeight = 960;
constexpr double kFrameSeconds = 1 / 60.0;
constexpr double kGoalTimesRealTime = 1000;

// Long presses sliding slowly across the field, each at its own height and pressure,
// one after another for the whole run.
std::string SweepScript(double seconds) {
  const float heights[] = {0.2f, 0.35f, 0.5f, 0.15f, 0.65f};
  const float pressures[] = {4.0f, 1.0f, 4.0f, 1.0f, 1.0f};
  constexpr float kPressSeconds = 4.0f;
  std::string script;
  char line[128];
  auto add = [&](double time, const char* phase, float x, float y, float pressure) {
    std::snprintf(line, sizeof line, "%.4f 0 %s %.1f %.1f %.2f\n", time, phase, x, y, pressure);
    script += line;
  };
  double t = 1.5;
  for (int i = 0; t + kPressSeconds < seconds; ++i) {
    const float y = heights[i % 5] * kHeight, pressure = pressures[i % 5];
    add(t, "began", 0.05f * kWidth, y, pressure);
    for (float m = 0.1f; m < kPressSeconds; m += 0.1f)
      add(t + m, "moved", (0.05f + 0.9f * m / kPressSeconds) * kWidth, y, pressure);
    add(t + kPressSeconds, "ended", 0.95f * kWidth, y, 1.0f);
    t += kPressSeconds + 0.1;
  }
  return script;
}

const GameContent& Content() {
  static const GameContent content = [] {
    Application::SetContentDirectory(POPWAVE_CONTENT_DIR);
    return LoadGameContent(Application::ContentDirectory());
  }();
  return content;
}

// Runs the play scene for frames frames through the frame loop; returns the frames drawn.
int RunInProcess(int frames, bool drawEveryFrame, long& logLines) {
  auto content = std::make_shared<const GameContent>(Content());
  Random::Seed(5);
  ParticleSystem::SeedRandom(5);
  TouchScript script = TouchScript::Parse(SweepScript(frames * kFrameSeconds), "sweep");
  auto previousStore = SavedValues::Install(std::make_unique<MemorySavedValues>());
  Log::Sink previousSink = Log::SetSink([&logLines](LogLevel, std::string_view) { ++logLines; });
  int drawn = 0;
  {
    SdlDevice device;
    Engine engine;
    RegisterScenes(engine, content);
    engine.LoadScene(kPlaySceneIndex);
    DeviceOptions options;
    options.widthPx = kWidth;
    options.heightPx = kHeight;
    options.headless = true;
    device.Open(options);
    Audio::UseOutput(device.CreateAudioOutput());
    FrameLoopOptions loopOptions;
    loopOptions.frames = frames;
    loopOptions.fixedDeltaSeconds = static_cast<float>(kFrameSeconds);
    loopOptions.paced = false;
    loopOptions.script = &script;
    loopOptions.drawEveryFrame = drawEveryFrame;
    FrameLoop loop(engine, device, loopOptions);
    loop.Run();
    drawn = loop.FramesDrawn();
    Audio::UseOutput(nullptr);
  }
  Log::SetSink(previousSink);
  SavedValues::Install(std::move(previousStore));
  return drawn;
}

void Report(benchmark::State& state, int frames, double wallSeconds) {
  const double simulated = frames * kFrameSeconds;
  state.counters["frames"] = frames;
  state.counters["xRealTime"] = simulated / wallSeconds;
  state.counters["framesPerSecond"] = frames / wallSeconds;
}

void BM_HeadlessRun(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  Content();
  long logLines = 0;
  int drawn = 0;
  double wall = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    drawn = RunInProcess(frames, false, logLines);
    wall += std::chrono::duration<double>(Clock::now() - start).count();
  }
  Report(state, frames, wall / static_cast<double>(state.iterations()));
  state.counters["drawn"] = drawn;
  state.counters["logLines"] = static_cast<double>(logLines) / static_cast<double>(state.iterations());
}

void BM_HeadlessRunDrawn(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  Content();
  long logLines = 0;
  double wall = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    RunInProcess(frames, true, logLines);
    wall += std::chrono::duration<double>(Clock::now() - start).count();
  }
  Report(state, frames, wall / static_cast<double>(state.iterations()));
}

void BM_BinaryRun(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  const fs::path dir = fs::temp_directory_path() / ("popwave_headless_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "sweep.txt") << SweepScript(frames * kFrameSeconds);
  double wall = 0;
  for (auto _ : state) {
    fs::remove(dir / "save.db");
    try {
      wall += TimeRun(BinaryPath(), {"--frames", std::to_string(frames), "--fixed-dt", std::to_string(kFrameSeconds),
                                     "--seed", "5", "--script", (dir / "sweep.txt").string(), "--save",
                                     (dir / "save.db").string()});
    } catch (const std::runtime_error&) {
      state.SkipWithError("the binary did not run to the end");
      break;
    }
  }
  fs::remove_all(dir);
  if (state.iterations() > 0) Report(state, frames, wall / static_cast<double>(state.iterations()));
}

// Prints the usual table, then each case's speed against real time.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      auto it = run.counters.find("xRealTime");
      if (it != run.counters.end()) ratios_[run.benchmark_name()] = it->second.value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [name, ratio] : ratios_)
      std::printf("%-32s %.0fx real time (goal >= %.0fx for headless runs)\n", name.c_str(), ratio, kGoalTimesRealTime);
  }

 private:
  std::map<std::string, double> ratios_;
};

}  // namespace

BENCHMARK(BM_HeadlessRun)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HeadlessRunDrawn)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BinaryRun)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
