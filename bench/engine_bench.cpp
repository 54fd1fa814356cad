// The engine's cost per frame for many behaviours with Update and many running routines,
// against a baseline in the same run: the same number of plain virtual calls and bare
// coroutine resumes. The figure that matters is the ratio of the two: BM_EngineVsBaseline
// runs both sides by turns in each iteration (so a busy machine slows both alike) and
// reports it; the goal is at most 1.5 with 10,000 updates plus 10,000 routines, and with
// 1,000 of each. BM_EngineFrame and BM_Baseline time each side alone, for profiling.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <coroutine>
#include <memory>
#include <vector>

#include "platform/engine.h"

namespace {

int sink = 0;

inline void Tick() { benchmark::DoNotOptimize(++sink); }

// --- Engine side ---

class Ticker : public Behaviour {
 protected:
  void Update() override { Tick(); }
};

class Idle : public Behaviour {
 public:
  Idle() { SkipUpdates(); }
};

Routine Loop() {
  for (;;) {
    Tick();
    co_await NextFrame{};
  }
}

// Arg 0: behaviours with Update; arg 1: running routines (on behaviours without Update).
void BM_EngineFrame(benchmark::State& state) {
  const bool updates = state.range(0) != 0, routines = state.range(1) != 0;
  const int kCount = static_cast<int>(state.range(2));
  Engine engine;
  engine.AddScene(0, "bench", [&](Scene& scene) {
    for (int i = 0; i < kCount; ++i) {
      Behaviour* b = updates ? static_cast<Behaviour*>(scene.CreateObject("o").AddBehaviour<Ticker>())
                             : scene.CreateObject("o").AddBehaviour<Idle>();
      if (routines) b->StartRoutine(Loop());
    }
  });
  engine.LoadScene(0);
  engine.RunFrame(1 / 60.0f);  // the Start step
  for (auto _ : state) engine.RunFrame(1 / 60.0f);
  state.counters["behaviours"] = updates ? kCount : 0;
  state.counters["routines"] = static_cast<double>(engine.scene().RoutineCount());
}
// Arguments: updates on/off, routines on/off, count. The goal is set at 10,000 of each;
// 1,000 shows the cost per item when everything fits in the core's cache.
#define POPWAVE_ENGINE_ARGS \
  Args({1, 1, 10000})->Args({1, 0, 10000})->Args({0, 1, 10000})->Args({1, 1, 1000})->Args({1, 0, 1000})->Args({0, 1, 1000})->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_EngineFrame)->POPWAVE_ENGINE_ARGS;

// --- Baseline: the same work without the engine ---

struct Base {
  virtual ~Base() = default;
  virtual void Update() = 0;
};
// Kept out of line, as every behaviour's Update is for the engine: the baseline makes a
// real call per object instead of letting the compiler fold the loop into one add.
struct Plain : Base {
  __attribute__((noinline)) void Update() override { Tick(); }
};

struct Bare {
  struct promise_type {
    Bare get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {}
  };
  std::coroutine_handle<promise_type> handle;
};

Bare BareLoop() {
  for (;;) {
    Tick();
    co_await std::suspend_always{};
  }
}

void BM_Baseline(benchmark::State& state) {
  const bool updates = state.range(0) != 0, routines = state.range(1) != 0;
  const int kCount = static_cast<int>(state.range(2));
  std::vector<std::unique_ptr<Base>> objects;
  benchmark::DoNotOptimize(objects.data());
  std::vector<std::coroutine_handle<Bare::promise_type>> coroutines;
  for (int i = 0; i < kCount; ++i) {
    objects.push_back(std::make_unique<Plain>());
    coroutines.push_back(BareLoop().handle);
  }
  for (auto _ : state) {
    if (updates)
      for (auto& o : objects) o->Update();
    if (routines)
        for (auto h : coroutines) h.resume();
    benchmark::ClobberMemory();
  }
  for (auto h : coroutines) h.destroy();
}
BENCHMARK(BM_Baseline)->POPWAVE_ENGINE_ARGS;

// --- Both sides by turns ---

struct EngineSide {
  explicit EngineSide(int count) {
    engine.AddScene(0, "bench", [count](Scene& scene) {
      for (int i = 0; i < count; ++i) scene.CreateObject("o").AddBehaviour<Ticker>()->StartRoutine(Loop());
    });
    engine.LoadScene(0);
    engine.RunFrame(1 / 60.0f);  // the Start step
  }
  void Frame() { engine.RunFrame(1 / 60.0f); }
  Engine engine;
};

struct BareSide {
  explicit BareSide(int count) {
    for (int i = 0; i < count; ++i) {
      objects.push_back(std::make_unique<Plain>());
      coroutines.push_back(BareLoop().handle);
    }
  }
  ~BareSide() {
    for (auto h : coroutines) h.destroy();
  }
  void Frame() {
    for (auto& o : objects) o->Update();
    for (auto h : coroutines) h.resume();
    benchmark::ClobberMemory();
  }
  std::vector<std::unique_ptr<Base>> objects;
  std::vector<std::coroutine_handle<Bare::promise_type>> coroutines;
};

template <class Side>
double SecondsFor(Side& side, int frames) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) side.Frame();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Arg: the count of behaviours with Update, each running one routine. Each iteration times
// a short turn of frames on each side, in alternating order; the ratio is that of the
// median turns, so a burst of load from elsewhere on the machine, which lands on one turn,
// does not tilt it. The iteration time shown is the engine's turn.
void BM_EngineVsBaseline(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int framesPerTurn = count >= 10000 ? 20 : 200;  // about a millisecond: each side runs warm
  EngineSide engine(count);
  BareSide bare(count);
  std::vector<double> engineTurns, bareTurns;
  bool engineFirst = true;
  for (auto _ : state) {
    double engineTime;
    if (engineFirst) {
      engineTime = SecondsFor(engine, framesPerTurn);
      bareTurns.push_back(SecondsFor(bare, framesPerTurn));
    } else {
      bareTurns.push_back(SecondsFor(bare, framesPerTurn));
      engineTime = SecondsFor(engine, framesPerTurn);
    }
    engineFirst = !engineFirst;
    engineTurns.push_back(engineTime);
    state.SetIterationTime(engineTime);
  }
  const double engineMedian = Median(engineTurns), bareMedian = Median(bareTurns);
  state.counters["engine_us_per_frame"] = engineMedian / framesPerTurn * 1e6;
  state.counters["bare_us_per_frame"] = bareMedian / framesPerTurn * 1e6;
  state.counters["ratio"] = engineMedian / bareMedian;
}
BENCHMARK(BM_EngineVsBaseline)->Arg(10000)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
