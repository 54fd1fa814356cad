// Write latency of the save file. A write happens on the frame's thread (a pop adds cash),
// so what matters is the median and, above all, the worst write of a long run: a bare
// SQLite writer in WAL mode stalls in its automatic checkpoint about once per thousand
// commits, which the store's background checkpointer is there to avoid.
//
// Reads: the HUD reads the cash every frame, the menu twice a frame, the spawner a theme's
// ownership per spawn. The store serves them from memory; BM_GetInt and the headless play
// frame compare it with reading SQLite on every call (a prepared SELECT, as a store without
// its values in memory does) and with the in-memory store tests use, as ratios.
//
// Files go under $POPWAVE_BENCH_DIR, else the system's temporary directory; the context
// lines name the directory and its file system, which must be a real disk, not a tmpfs.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/statfs.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gameplay/game.h"
#include "gameplay/spawner.h"
#include "platform/engine.h"
#include "platform/memory_saved_values.h"
#include "platform/random.h"
#include "platform/saved_values.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/sdl/sdl_font_backend.h"
#include "platform/storage/sqlite_saved_values.h"
#include "scenes/content.h"
#include "scenes/play_scene.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWritesInARow = 10000;

fs::path BenchRoot() {
  const char* chosen = std::getenv("POPWAVE_BENCH_DIR");
  return chosen && *chosen ? fs::path(chosen) : fs::temp_directory_path();
}

std::string FileSystemName(const fs::path& path) {
  struct statfs info {};
  if (statfs(path.c_str(), &info) != 0) return "unknown";
  switch (static_cast<unsigned long>(info.f_type)) {
    case 0xEF53: return "ext2/3/4";
    case 0x01021994: return "tmpfs (memory, not a disk)";
    case 0x58465342: return "xfs";
    case 0x9123683E: return "btrfs";
    case 0x794C7630: return "overlayfs";
    default: return "type 0x" + std::to_string(info.f_type);
  }
}

// A fresh directory for one run's save file, removed afterwards.
class BenchDir {
 public:
  BenchDir() {
    std::string pattern = (BenchRoot() / "popwave-bench-XXXXXX").string();
    path = mkdtemp(pattern.data()) ? fs::path(pattern) : BenchRoot();
  }
  ~BenchDir() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  BenchDir(const BenchDir&) = delete;
  BenchDir& operator=(const BenchDir&) = delete;

  std::string File() const { return (path / "save.db").string(); }
  fs::path path;
};

// The keys a session writes, most often cash.
const char* KeyOfWrite(int index) {
  static const char* const keys[] = {"cash", "cash", "cash", "cash", "bestWave", "st", "t4", "upgradeGrowth"};
  return keys[index % 8];
}

// Times each of count writes on its own, in microseconds; between runs untimed after each.
template <class Write, class Between = void (*)(int)>
std::vector<double> TimeEachWrite(int64_t count, Write write, Between between = [](int) {}) {
  std::vector<double> micros;
  micros.reserve(static_cast<size_t>(count));
  for (int i = 0; i < static_cast<int>(count); ++i) {
    auto start = std::chrono::steady_clock::now();
    write(i);
    auto end = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    between(i);
  }
  return micros;
}

// Reports median, 99th percentile and worst write, and the writes over 1 ms; returns the worst.
double ReportWriteTimes(benchmark::State& state, std::vector<double> micros) {
  std::sort(micros.begin(), micros.end());
  auto over1ms = std::count_if(micros.begin(), micros.end(), [](double us) { return us > 1000.0; });
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  state.counters["worst_us"] = micros.back();
  state.counters["over_1ms"] = static_cast<double>(over1ms);
  return micros.back();
}

double MaxOf(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

// Each repetition times one whole series of writes; "max" is the worst over them.
void SeriesOf(benchmark::internal::Benchmark* b, int repetitions) {
  b->Iterations(1)->Repetitions(repetitions)->ComputeStatistics("max", MaxOf)->UseRealTime()->Unit(benchmark::kMillisecond);
}
void ThreeSeries(benchmark::internal::Benchmark* b) { SeriesOf(b, 3); }
void FiveSeries(benchmark::internal::Benchmark* b) { SeriesOf(b, 5); }

double bareWorstMicros = 0;  // the baseline's worst write, for the ratio

// (3) Baseline: a bare writer with SQLite's defaults for a WAL file (automatic checkpoint
// every 1000 pages, on the writing thread) and the store's synchronous setting, so the
// only difference is where the checkpoint runs.
void BM_BareWalWriter_10000InARow(benchmark::State& state) {
  BenchDir dir;
  sqlite3* db = nullptr;
  sqlite3_open(dir.File().c_str(), &db);
  sqlite3_exec(db,
               "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
               "CREATE TABLE saved_values (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* set = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO saved_values (key, value) VALUES (?1, ?2) "
                     "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                     -1, &set, nullptr);
  for (auto _ : state) {
    auto micros = TimeEachWrite(kWritesInARow, [&](int i) {
      sqlite3_bind_text(set, 1, KeyOfWrite(i), -1, SQLITE_STATIC);
      sqlite3_bind_int(set, 2, i);
      if (sqlite3_step(set) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
      sqlite3_reset(set);
    });
    bareWorstMicros = std::max(bareWorstMicros, ReportWriteTimes(state, micros));
  }
  sqlite3_finalize(set);
  sqlite3_close(db);
}
BENCHMARK(BM_BareWalWriter_10000InARow)->Apply(FiveSeries);

// (1) One SetInt on the store: the median over repetitions is the figure to read.
void BM_SetInt(benchmark::State& state) {
  BenchDir dir;
  auto store = SqliteSavedValues::Open(dir.File());
  int32_t value = 0;
  for (auto _ : state) {
    store->SetInt(KeyOfWrite(value), value);
    ++value;
  }
}
BENCHMARK(BM_SetInt)->Repetitions(10)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMicrosecond);

// (2) Ten thousand writes in a row on the store, each timed; worst_vs_bare is this run's
// worst write over the baseline's worst. max_wal_kib is the largest the log file got: it
// must stay bounded however long the burst runs.
void BM_SetInt_10000InARow(benchmark::State& state) {
  BenchDir dir;
  auto store = SqliteSavedValues::Open(dir.File());
  const std::string walFile = dir.File() + "-wal";
  for (auto _ : state) {
    uintmax_t maxWalBytes = 0;
    auto between = [&](int i) {
      if (i % 100 != 0) return;
      std::error_code error;
      uintmax_t walBytes = fs::file_size(walFile, error);
      if (!error) maxWalBytes = std::max(maxWalBytes, walBytes);
    };
    auto micros = TimeEachWrite(state.range(0), [&](int i) { store->SetInt(KeyOfWrite(i), i); }, between);
    double worst = ReportWriteTimes(state, micros);
    if (bareWorstMicros > 0) state.counters["worst_vs_bare"] = worst / bareWorstMicros;
    state.counters["max_wal_kib"] = static_cast<double>(maxWalBytes) / 1024.0;
  }
}
BENCHMARK(BM_SetInt_10000InARow)->Arg(kWritesInARow)->Arg(4 * kWritesInARow)->Apply(FiveSeries);

double barePacedWorstMicros = 0;

// Writes spaced the given number of microseconds apart, far denser than play (a pop a
// frame at most). Goal: no write over 1 ms (over_1ms = 0), at every pace. worst_vs_bare
// compares with a bare WAL writer at the same pace (run first, below).
template <bool kBare>
void PacedWrites(benchmark::State& state) {
  constexpr int kPacedWrites = 4000;
  const auto gap = std::chrono::microseconds(state.range(0));
  BenchDir dir;
  std::unique_ptr<SavedValues> store;
  sqlite3* db = nullptr;
  sqlite3_stmt* set = nullptr;
  if constexpr (kBare) {
    sqlite3_open(dir.File().c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                 "CREATE TABLE saved_values (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);",
                 nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO saved_values (key, value) VALUES (?1, ?2) "
                       "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                       -1, &set, nullptr);
  } else {
    store = SqliteSavedValues::Open(dir.File());
  }
  const std::string walFile = dir.File() + "-wal";
  for (auto _ : state) {
    uintmax_t maxWalBytes = 0;
    auto write = [&](int i) {
      if constexpr (kBare) {
        sqlite3_bind_text(set, 1, KeyOfWrite(i), -1, SQLITE_STATIC);
        sqlite3_bind_int(set, 2, i);
        sqlite3_step(set);
        sqlite3_reset(set);
      } else {
        store->SetInt(KeyOfWrite(i), i);
      }
    };
    auto between = [&](int i) {
      std::this_thread::sleep_for(gap);
      std::error_code error;
      uintmax_t walBytes = i % 50 == 0 ? fs::file_size(walFile, error) : 0;
      if (!error) maxWalBytes = std::max(maxWalBytes, walBytes);
    };
    auto micros = TimeEachWrite(kPacedWrites, write, between);
    double worst = ReportWriteTimes(state, micros);
    state.counters["max_wal_kib"] = static_cast<double>(maxWalBytes) / 1024.0;
    if constexpr (kBare) {
      barePacedWorstMicros = std::max(barePacedWorstMicros, worst);
    } else if (barePacedWorstMicros > 0) {
      state.counters["worst_vs_bare"] = worst / barePacedWorstMicros;
    }
  }
  sqlite3_finalize(set);
  sqlite3_close(db);
}

void BM_BareWalWriter_PacedWrites(benchmark::State& state) { PacedWrites<true>(state); }
void BM_SetInt_PacedWrites(benchmark::State& state) { PacedWrites<false>(state); }

// The machine's own share of the worst case: 20 us of computation (a write's median)
// timed at the same pace, touching no file. On a machine whose cores are all busy, the
// scheduler stops a thread for 4-8 ms at a time, and this shows how often that alone
// puts a timed step over 1 ms.
void BM_ComputationOnly_PacedWrites(benchmark::State& state) {
  constexpr int kPacedSteps = 4000;
  const auto gap = std::chrono::microseconds(state.range(0));
  for (auto _ : state) {
    auto micros = TimeEachWrite(
        kPacedSteps,
        [](int) {
          const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
          while (std::chrono::steady_clock::now() < until) {
          }
        },
        [&](int) { std::this_thread::sleep_for(gap); });
    ReportWriteTimes(state, micros);
  }
}
BENCHMARK(BM_ComputationOnly_PacedWrites)->Arg(500)->Apply(ThreeSeries);

BENCHMARK(BM_BareWalWriter_PacedWrites)->Arg(500)->Apply(ThreeSeries);
BENCHMARK(BM_SetInt_PacedWrites)->Arg(250)->Arg(500)->Arg(1000)->Apply(ThreeSeries);

// A store that reads SQLite on every GetInt: a prepared SELECT bound, stepped and reset,
// on a WAL file with the store's table. The read path of a store without its values in
// memory, for the ratios below.
class ReadEveryTimeStore final : public SavedValues {
 public:
  explicit ReadEveryTimeStore(const std::string& path) {
    sqlite3_open(path.c_str(), &db_);
    sqlite3_exec(db_,
                 "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                 "CREATE TABLE IF NOT EXISTS saved_values (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);",
                 nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db_, "SELECT value FROM saved_values WHERE key = ?1", -1, &get_, nullptr);
    sqlite3_prepare_v2(db_,
                       "INSERT INTO saved_values (key, value) VALUES (?1, ?2) "
                       "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                       -1, &set_, nullptr);
  }
  ~ReadEveryTimeStore() override {
    sqlite3_finalize(get_);
    sqlite3_finalize(set_);
    sqlite3_close(db_);
  }
  int32_t GetInt(std::string_view key, int32_t defaultValue) const override {
    sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int32_t value = defaultValue;
    if (sqlite3_step(get_) == SQLITE_ROW) value = sqlite3_column_int(get_, 0);
    sqlite3_reset(get_);
    return value;
  }
  bool SetInt(std::string_view key, int32_t value) override {
    sqlite3_bind_text(set_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(set_, 2, value);
    const bool ok = sqlite3_step(set_) == SQLITE_DONE;
    sqlite3_reset(set_);
    return ok;
  }
  bool DeleteAll() override { return sqlite3_exec(db_, "DELETE FROM saved_values", nullptr, nullptr, nullptr) == SQLITE_OK; }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
};

// The stores the read benchmarks compare, by the benchmark's argument.
enum StoreKind : int64_t { kMemoryStore = 0, kReadEveryTime = 1, kFileStore = 2 };
const char* const kStoreNames[] = {"memory", "sqlite_every_read", "file_store"};

std::unique_ptr<SavedValues> MakeStore(int64_t kind, const BenchDir& dir) {
  if (kind == kReadEveryTime) return std::make_unique<ReadEveryTimeStore>(dir.File());
  if (kind == kFileStore) return SqliteSavedValues::Open(dir.File());
  return std::make_unique<MemorySavedValues>();
}

// A save of a player some runs in: cash, a best wave, themes, upgrades, toggles.
void FillProgress(SavedValues& store) {
  store.SetInt("cash", 1234);
  store.SetInt("bestWave", 17);
  store.SetInt("st", 4);
  for (int theme = 0; theme < 15; ++theme) store.SetInt("t" + std::to_string(theme), theme % 3 == 0 ? 1 : 0);
  for (const char* key : {"upGrowth", "upSpawn", "upExtra", "upStart", "upCash", "upBonus", "tutwatch", "menutut"})
    store.SetInt(key, 2);
}

double memoryReadNanos = 0;
double memoryFrameNanos = 0;

// (4) One read of "cash", the HUD's every-frame read.
void BM_GetInt(benchmark::State& state) {
  BenchDir dir;
  auto store = MakeStore(state.range(0), dir);
  FillProgress(*store);
  int64_t sum = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    sum += store->GetInt("cash", 100);
    benchmark::DoNotOptimize(sum);
  }
  const double nanos = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                       static_cast<double>(state.iterations());
  if (state.range(0) == kMemoryStore) memoryReadNanos = nanos;
  if (memoryReadNanos > 0) state.counters["vs_memory"] = nanos / memoryReadNanos;
  state.SetLabel(kStoreNames[state.range(0)]);
}
BENCHMARK(BM_GetInt)->Arg(kMemoryStore)->Arg(kReadEveryTime)->Arg(kFileStore);

const GameContent& Content() {
  static const GameContent content = [] {
    InstallSdlFontBackend();
    return LoadGameContent(POPWAVE_CONTENT_DIR);
  }();
  return content;
}

// (5) A headless play frame (no drawing, as a headless run does for frames nothing reads)
// with the field at the spawner's cap, on each store: the HUD reads the cash each frame.
void BM_HeadlessPlayFrame(benchmark::State& state) {
  BenchDir dir;
  auto store = MakeStore(state.range(0), dir);
  FillProgress(*store);
  std::unique_ptr<SavedValues> previous = SavedValues::Install(std::move(store));
  const GameContent& content = Content();
  Screen::SetSize(540, 960);
  Random::Seed(3);
  {
    Engine engine;
    engine.AddScene(0, "Play", [&content](Scene& scene) { BuildPlayScene(scene, content); });
    engine.LoadScene(0);
    engine.RunFrame(1 / 60.0f);
    // The wave loop would end the wave; the field keeps a running wave's HUD and fills up.
    engine.scene().FindFirst<Game>()->SetEnabled(false);
    Spawner* spawner = engine.scene().FindFirst<Spawner>();
    spawner->SetEnabled(true);
    for (int frame = 0; frame < 6000 && spawner->enemyHolder->ChildCount() < spawner->maxEnemyEntities; ++frame)
      engine.RunFrame(1 / 60.0f);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) engine.RunFrame(1 / 60.0f);
    const double nanos = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                         static_cast<double>(state.iterations());
    if (state.range(0) == kMemoryStore) memoryFrameNanos = nanos;
    if (memoryFrameNanos > 0) state.counters["vs_memory"] = nanos / memoryFrameNanos;
    state.counters["enemies"] = spawner->enemyHolder->ChildCount();
  }
  SavedValues::Install(std::move(previous));
  state.SetLabel(kStoreNames[state.range(0)]);
}
BENCHMARK(BM_HeadlessPlayFrame)->Arg(kMemoryStore)->Arg(kReadEveryTime)->Arg(kFileStore)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::AddCustomContext("save_dir", BenchRoot().string());
  benchmark::AddCustomContext("save_dir_fs", FileSystemName(BenchRoot()));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
