// The bot flat out, as a player's machine would run a soak: the real binary as a whole
// process, `popwave --bot --runs 20 --seed 1` on a fresh save file, timed from spawn to
// exit. The figure is how many times faster than real time the game runs: the game
// seconds of the 20 runs (from the lines the binary prints) over the process's wall
// seconds, start-up, menus and the save's closing included. Also shown: the same game
// seconds over the wall seconds the runs themselves took (the binary's own count), which
// leaves out start-up and the menus between runs. Every repetition plays the same seeded
// runs from a fresh save, so each does the same work. Goal: at least 1,500x.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/process_run.h"
#include "bench/spread.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 20;
constexpr int kRepetitions = 5;
constexpr double kGoalTimesRealTime = 1500;

fs::path ScratchDir() { return process_run::ScratchDir("bot_bench"); }

// What the binary printed about its runs: "run 3: wave 7, cash +412, game 95.2 s, wall 1.4 s".
struct PrintedRuns {
  int runs = 0;
  double gameSeconds = 0;
  double wallSeconds = 0;
};

PrintedRuns ReadRunLines(const fs::path& path) {
  std::ifstream in(path);
  PrintedRuns printed;
  std::string line;
  while (std::getline(in, line)) {
    int number = 0, wave = 0, cash = 0;
    double game = 0, wall = 0;
    if (std::sscanf(line.c_str(), "run %d: wave %d, cash %d, game %lf s, wall %lf s", &number, &wave, &cash, &game, &wall) != 5)
      continue;
    ++printed.runs;
    printed.gameSeconds += game;
    printed.wallSeconds += wall;
  }
  return printed;
}

std::vector<double>& ProcessRatios() {
  static std::vector<double> ratios;
  return ratios;
}
std::vector<double>& InRunRatios() {
  static std::vector<double> ratios;
  return ratios;
}

void BM_BotRuns(benchmark::State& state) {
  const fs::path save = ScratchDir() / "save.db", out = ScratchDir() / "runs.txt";
  for (auto _ : state) {
    process_run::RemoveSaveFile(save);
    double wall = 0;
    try {
      wall = process_run::TimeRunInto(process_run::BinaryPath(),
                                      {"--bot", "--runs", std::to_string(kRuns), "--seed", "1", "--save", save.string()},
                                      out.string());
    } catch (const std::runtime_error& error) {
      state.SkipWithError(error.what());
      break;
    }
    const PrintedRuns printed = ReadRunLines(out);
    if (printed.runs != kRuns || printed.wallSeconds <= 0) {
      state.SkipWithError("the binary did not print a line for every run");
      break;
    }
    state.SetIterationTime(wall);
    ProcessRatios().push_back(printed.gameSeconds / wall);
    InRunRatios().push_back(printed.gameSeconds / printed.wallSeconds);
    state.counters["gameSeconds"] = printed.gameSeconds;
    state.counters["xRealTime"] = printed.gameSeconds / wall;
    state.counters["xRealTimeInRuns"] = printed.gameSeconds / printed.wallSeconds;
  }
}

BENCHMARK(BM_BotRuns)->UseManualTime()->Iterations(1)->Repetitions(kRepetitions)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!ProcessRatios().empty()) {
    const Spread process = Spread::Of(ProcessRatios()), inRuns = Spread::Of(InRunRatios());
    std::printf("--bot --runs %d, whole process: %s real time (goal >= %.0fx: %s)\n", kRuns,
                process.Text("%.0f").c_str(), kGoalTimesRealTime, process.median >= kGoalTimesRealTime ? "met" : "MISSED");
    std::printf("--bot --runs %d, inside the runs: %s real time\n", kRuns, inRuns.Text("%.0f").c_str());
  }
  std::error_code ignored;
  fs::remove_all(ScratchDir(), ignored);
  return 0;
}
