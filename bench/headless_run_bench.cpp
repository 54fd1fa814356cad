// A headless run of the game as the bot plays it: 100,000 frames at 1/60 s (about 28
// minutes) from a fresh save, from the menu through run after run (the bot presses start,
// holds and taps enemies, reads the tutorial, presses play again), timed on the wall
// clock. The figure is how many times faster than real time the run simulates; the goal
// is at least 1,000x. Cases:
//   BM_HeadlessRun          in this process: the game's scenes from content, the headless
//                           SDL device, the frame loop drawing only what is read (nothing
//                           here), the UI phase with the bot's touches, the SQLite save file
//                           the binary uses (a fresh one in a scratch folder), log lines
//                           counted instead of written;
//   BM_HeadlessRunDrawn     the same loop drawing and presenting every frame, fewer frames,
//                           to show what the frames nobody reads would cost;
//   BM_BinaryRun            the real binary as a whole process (--bot, --frames, --fixed-dt,
//                           --seed, its own fresh save file, its log to /dev/null).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// The frame loop and the bot are part of the application, not of a library the benchmarks
// link, so their sources are compiled in here.
#include "app/bot.cpp"         // NOLINT(bugprone-suspicious-include)
#include "app/frame_loop.cpp"  // NOLINT(bugprone-suspicious-include)
#include "platform/application.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/particle_system.h"
#include "platform/random.h"
#include "platform/saved_values.h"
#include "platform/sdl/sdl_device.h"
#include "platform/sdl/sdl_font_backend.h"
#include "platform/storage/sqlite_saved_values.h"
#include "platform/ui/ui_input.h"
#include "platform/ui/ui_layout.h"
#include "scenes/content.h"
#include "scenes/scenes.h"
#include "themes/register_effects.h"

#include "bench/process_run.h"
#include "bench/spread.h"

namespace {

using namespace process_run;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 540, kHeight = 960;
constexpr double kFrameSeconds = 1 / 60.0;
constexpr double kGoalTimesRealTime = 1000;
constexpr uint32_t kSeed = 5;

fs::path ScratchDir() { return process_run::ScratchDir("headless_bench"); }

// A fresh save file each run: the same work every time.
std::string FreshSavePath() {
  const fs::path save = ScratchDir() / "save.db";
  RemoveSaveFile(save);
  return save.string();
}

const std::shared_ptr<const GameContent>& Content() {
  static const std::shared_ptr<const GameContent> content = [] {
    Application::SetContentDirectory(POPWAVE_CONTENT_DIR);
    InstallSdlFontBackend();
    RegisterGameBehaviours();
    return std::make_shared<const GameContent>(LoadGameContent(Application::ContentDirectory()));
  }();
  return content;
}

struct InProcessRun {
  int framesDrawn = 0;
  int runsPlayed = 0;
  long logLines = 0;
};

// Runs the game for frames frames through the frame loop with the bot playing, as the
// binary's --bot --frames does, on a fresh save file.
InProcessRun RunInProcess(int frames, bool drawEveryFrame) {
  const std::shared_ptr<const GameContent>& content = Content();
  Random::Seed(kSeed);
  ParticleSystem::SeedRandom(kSeed);
  InProcessRun result;
  Log::Sink previousSink = Log::SetSink([&result](LogLevel, std::string_view) { ++result.logLines; });
  auto previousStore = SavedValues::Install(SqliteSavedValues::Open(FreshSavePath()));
  {
    SdlDevice device;
    Engine engine;
    engine.AddDrawPass(UiDrawPass());
    Bot bot(0, kSeed);
    engine.SetSceneLoadedHook([](Scene&) { SavedValues::Current().Checkpoint(); });
    engine.SetUiInputHook([&bot](Scene& scene) {
      bot.Feed(scene);
      UiInput::ProcessFrame(scene);
    });
    RegisterScenes(engine, content);
    engine.LoadScene(kMenuSceneIndex);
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
    loopOptions.drawEveryFrame = drawEveryFrame;
    FrameLoop loop(engine, device, loopOptions);
    loop.Run();
    result.framesDrawn = loop.FramesDrawn();
    result.runsPlayed = static_cast<int>(bot.runs().size());
    Audio::UseOutput(nullptr);
  }
  SavedValues::Install(std::move(previousStore));  // closes the save file
  Log::SetSink(previousSink);
  return result;
}

void Report(benchmark::State& state, int frames, double wallSeconds) {
  const double simulated = frames * kFrameSeconds;
  state.counters["frames"] = frames;
  state.counters["xRealTime"] = simulated / wallSeconds;
  state.counters["framesPerSecond"] = frames / wallSeconds;
}

void RunInProcessCase(benchmark::State& state, bool drawEveryFrame) {
  const int frames = static_cast<int>(state.range(0));
  Content();
  InProcessRun run;
  double wall = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    run = RunInProcess(frames, drawEveryFrame);
    wall += std::chrono::duration<double>(Clock::now() - start).count();
  }
  Report(state, frames, wall / static_cast<double>(state.iterations()));
  state.counters["drawn"] = run.framesDrawn;
  state.counters["runs"] = run.runsPlayed;  // lost runs; the last one may still be going
  state.counters["logLines"] = static_cast<double>(run.logLines);
}

void BM_HeadlessRun(benchmark::State& state) { RunInProcessCase(state, false); }
void BM_HeadlessRunDrawn(benchmark::State& state) { RunInProcessCase(state, true); }

void BM_BinaryRun(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  double wall = 0;
  for (auto _ : state) {
    try {
      wall += TimeRun(BinaryPath(), {"--bot", "--frames", std::to_string(frames), "--fixed-dt", std::to_string(kFrameSeconds),
                                     "--seed", std::to_string(kSeed), "--save", FreshSavePath()});
    } catch (const std::runtime_error&) {
      state.SkipWithError("the binary did not run to the end");
      break;
    }
  }
  if (state.iterations() > 0) Report(state, frames, wall / static_cast<double>(state.iterations()));
}

// Prints the usual table, then each case's speed against real time over its repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      auto it = run.counters.find("xRealTime");
      if (it != run.counters.end()) ratios_[run.run_name.function_name].push_back(it->second.value);
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [name, ratios] : ratios_)
      std::printf("%-20s %s real time (goal >= %.0fx for headless runs)\n", name.c_str(),
                  Spread::Of(ratios).Text("%.0f").c_str(), kGoalTimesRealTime);
  }

 private:
  std::map<std::string, std::vector<double>> ratios_;
};

}  // namespace

// The in-process and whole-process cases take turns, so the machine's load falls on both.
BENCHMARK(BM_HeadlessRun)->Arg(100000)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HeadlessRunDrawn)->Arg(3000)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BinaryRun)->Arg(100000)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave.data());  // a later flag on the command line still wins
  argc = static_cast<int>(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(ScratchDir(), ignored);
  return 0;
}
