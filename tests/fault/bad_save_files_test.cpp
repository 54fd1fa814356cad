// Save files as a crash, a full disk or another program can leave them. Each is built here
// from scratch; for each, the store (and the game) starts, the file is repaired or moved
// aside as the log line says, and no byte of it is deleted.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/storage/sqlite_saved_values.h"
#include "tests/e2e/binary_runner.h"
#include "tests/support/store_files.h"

namespace {

namespace fs = std::filesystem;

using namespace store_files;

using Values = std::map<std::string, int32_t>;
const Values kProgress = {{"cash", 450}, {"bestWave", 12}, {"t3", 1}};

// The files of one save, by name suffix ("" for the main file, "-wal"), as bytes.
using SaveFiles = std::map<std::string, std::string>;

// A store's log as it stands while the store is open and has not checkpointed: every page
// of the store is in it, the first among them.
std::string LogHolding(const fs::path& scratch, const Values& values) {
  const fs::path file = scratch / "log-source.db";
  auto store = SqliteSavedValues::Open(file.string(), {.checkpointAfterPages = 1 << 30});
  for (const auto& [key, value] : values) store->SetInt(key, value);
  std::string log = ReadBytes(file.string() + "-wal");
  store.reset();
  fs::remove(file);
  return log;
}

// A closed store holding values: one main file, no log.
std::string StoreHolding(const fs::path& scratch, const Values& values) {
  const fs::path file = scratch / "store-source.db";
  auto store = SqliteSavedValues::Open(file.string());
  for (const auto& [key, value] : values) store->SetInt(key, value);
  store.reset();
  std::string bytes = ReadBytes(file);
  fs::remove(file);
  return bytes;
}

// A store whose key index no longer matches its table: "cash" is spelt "cbsh" in the index
// page only. SQLite's quick check passes it; lookups of "cash" find nothing.
std::string StoreWithStaleIndex(const fs::path& scratch, const Values& values) {
  const fs::path file = scratch / "stale-index.db";
  WriteBytes(file, StoreHolding(scratch, values));
  const int indexPage = std::stoi(
      RawQuery(file, "SELECT rootpage FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'saved_values'").at(0));
  std::string bytes = ReadBytes(file);
  const size_t pageStart = static_cast<size_t>(indexPage - 1) * 4096;
  const size_t at = bytes.find("cash", pageStart);
  EXPECT_LT(at, pageStart + 4096);
  bytes[at + 1] = 'b';
  WriteBytes(file, bytes);
  EXPECT_EQ(RawQuery(file, "PRAGMA quick_check"), std::vector<std::string>{"ok"});
  EXPECT_NE(RawQuery(file, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  fs::remove(file);
  return bytes;
}

// The stale index above after a write of "cash" went through it: a second "cash" row.
std::string StoreWithStaleIndexAndASecondRow(const fs::path& scratch) {
  const fs::path file = scratch / "second-row.db";
  WriteBytes(file, StoreWithStaleIndex(scratch, kProgress));
  RawQuery(file, "INSERT INTO saved_values (key, value) VALUES ('cash', 980)");
  EXPECT_EQ(RawQuery(file, "SELECT count(*) FROM saved_values NOT INDEXED WHERE key = 'cash'"),
            std::vector<std::string>{"2"});
  std::string bytes = ReadBytes(file);
  fs::remove(file);
  return bytes;
}

std::string StoreWithValuesOfOtherTypes(const fs::path& scratch) {
  const fs::path file = scratch / "other-types.db";
  WriteBytes(file, StoreHolding(scratch, {{"t1", 1}}));
  RawQuery(file, "INSERT INTO saved_values VALUES ('cash', 'lots'), ('st', 1.5), ('bestWave', 1099511627776)");
  std::string bytes = ReadBytes(file);
  fs::remove(file);
  return bytes;
}

struct BadSave {
  std::string label;
  std::function<SaveFiles(const fs::path& scratch)> files;
  std::vector<std::string> logSays;  // all in the one log line
  bool movedAside;                   // or left in place
  Values readsAfter;                 // what the store reads at the start
  Values readsAsDefault;             // keys that read as absent
  friend void PrintTo(const BadSave& save, std::ostream* out) { *out << save.label; }
};

const std::vector<BadSave>& BadSaves() {
  static const std::vector<BadSave> saves = {
      {"EmptyMainFileBesideALogWithValues",
       [](const fs::path& s) { return SaveFiles{{"", ""}, {"-wal", LogHolding(s, kProgress)}}; },
       {"-wal' holds saved values but '", "' is empty", "kept the 3 values it held"},
       true, kProgress, {}},
      {"LogWithoutItsMainFile",
       [](const fs::path& s) { return SaveFiles{{"-wal", LogHolding(s, kProgress)}}; },
       {"-wal' holds saved values but '", "' is missing", "kept the 3 values it held"},
       true, kProgress, {}},
      {"EmptyMainFileBesideAGarbageLog",
       [](const fs::path&) { return SaveFiles{{"", ""}, {"-wal", std::string(5000, 'w')}}; },
       {"' is empty", "no values could be read from it (its -wal does not start with a log's header)",
        "starting from an empty store"},
       true, {}, {{"cash", 0}}},
      {"IndexThatNoLongerMatchesItsTable",
       [](const fs::path& s) { return SaveFiles{{"", StoreWithStaleIndex(s, kProgress)}}; },
       {"has an index that no longer matches its table", "integrity check", "kept the 3 values it held"},
       true, kProgress, {}},
      {"StaleIndexWithASecondCashRow",
       [](const fs::path& s) { return SaveFiles{{"", StoreWithStaleIndexAndASecondRow(s)}}; },
       {"has an index that no longer matches its table", "kept the 3 values it held"},
       true, {{"cash", 980}, {"bestWave", 12}, {"t3", 1}}, {}},
      {"ValuesOfOtherTypes",
       [](const fs::path& s) { return SaveFiles{{"", StoreWithValuesOfOtherTypes(s)}}; },
       {"holds values that are not 32-bit integers", "\"cash\" (text lots)", "\"st\" (real 1.5)",
        "\"bestWave\" (the integer 1099511627776)", "each reads as its default"},
       false, {{"t1", 1}}, {{"cash", 0}, {"st", 0}, {"bestWave", 0}}},
  };
  return saves;
}

// Where each original file is now: at its place, or beside its aside name.
void ExpectNothingDeleted(const fs::path& dir, const std::string& path, const SaveFiles& original, bool movedAside) {
  std::vector<fs::path> aside;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().rfind("save.db.corrupt-", 0) == 0) aside.push_back(entry.path());
  }
  std::sort(aside.begin(), aside.end());
  if (!movedAside) {
    EXPECT_TRUE(aside.empty());
    return;
  }
  ASSERT_FALSE(aside.empty());
  const std::string base = original.count("") ? aside.front().string() : aside.front().string().substr(0, aside.front().string().size() - 4);
  for (const auto& [suffix, bytes] : original) {
    EXPECT_EQ(ReadBytes(base + suffix), bytes) << "aside" << suffix;
  }
  EXPECT_EQ(aside.size(), original.size());
  for (const auto& entry : fs::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().filename().string().find(".salvage-"), std::string::npos) << "scratch left: " << entry.path();
  }
  (void)path;
}

class BadSaveFile : public ::testing::TestWithParam<BadSave> {};

TEST_P(BadSaveFile, TheStoreStartsWithOneLineAndDeletesNothing) {
  const BadSave& bad = GetParam();
  TempDir dir, scratch;
  const std::string path = (dir.path / "save.db").string();
  const SaveFiles original = bad.files(scratch.path);
  for (const auto& [suffix, bytes] : original) WriteBytes(path + suffix, bytes);

  LogCapture log;
  auto store = SqliteSavedValues::Open(path);

  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].level, LogLevel::Warning);
  for (const std::string& part : bad.logSays) EXPECT_NE(log.lines[0].text.find(part), std::string::npos) << log.lines[0].text;
  EXPECT_NE(log.lines[0].text.find(path), std::string::npos) << log.lines[0].text;
  for (const auto& [key, value] : bad.readsAfter) EXPECT_EQ(store->GetInt(key, -1), value) << key;
  for (const auto& [key, unused] : bad.readsAsDefault) EXPECT_EQ(store->GetInt(key, -1), -1) << key;
  if (bad.movedAside) {
    ExpectNothingDeleted(dir.path, path, original, true);
  } else {
    EXPECT_TRUE(store->SetInt("t1", 1));
    store.reset();
    // Not written by the game, so still in the file as they were.
    EXPECT_EQ(RawQuery(path, "SELECT key, typeof(value) FROM saved_values ORDER BY key"),
              (std::vector<std::string>{"bestWave|integer", "cash|text", "st|real", "t1|integer"}));
    store = SqliteSavedValues::Open(path);
  }

  // The store works on: one row per key, and the next start finds nothing to mend...
  EXPECT_TRUE(store->SetInt("cash", 1234));
  store.reset();
  EXPECT_EQ(RawQuery(path, "SELECT count(*) FROM saved_values WHERE key = 'cash'"), std::vector<std::string>{"1"});
  EXPECT_EQ(RawQuery(path, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  const size_t linesBefore = log.lines.size();
  store = SqliteSavedValues::Open(path);
  EXPECT_EQ(store->GetInt("cash", -1), 1234);
  // ...except values of another type, which it names again until the game writes them.
  EXPECT_EQ(log.lines.size(), linesBefore + (bad.movedAside ? 0 : 1));
}

INSTANTIATE_TEST_SUITE_P(Fault, BadSaveFile, ::testing::ValuesIn(BadSaves()),
                         [](const ::testing::TestParamInfo<BadSave>& row) { return row.param.label; });

// The game itself, on the same files: it starts, runs and exits cleanly, and its only log
// line is the store's.
class GameOnBadSaveFile : public e2e::BinaryTest, public ::testing::WithParamInterface<BadSave> {};

TEST_P(GameOnBadSaveFile, StartsRunsAndSaysWhatItDidInOneLine) {
  const BadSave& bad = GetParam();
  TempDir scratch;
  const std::string path = (dir / "save.db").string();
  const SaveFiles original = bad.files(scratch.path);
  for (const auto& [suffix, bytes] : original) WriteBytes(path + suffix, bytes);

  e2e::RunResult run = Run({"--frames", "3", "--fixed-dt", "0.02"});

  EXPECT_EQ(run.exitCode, 0) << run.err;
  // Warnings and errors only: the device's info line about the video driver stays.
  std::vector<std::string> lines;
  for (const std::string& line : e2e::Lines(run.err)) {
    if (line.rfind("warning: ", 0) == 0 || line.rfind("error: ", 0) == 0) lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), 1u) << run.err;
  for (const std::string& part : bad.logSays) EXPECT_NE(lines[0].find(part), std::string::npos) << lines[0];
  if (bad.movedAside) ExpectNothingDeleted(dir, path, original, true);
  for (const auto& [key, value] : bad.readsAfter) {
    EXPECT_EQ(RawQuery(path, "SELECT value FROM saved_values WHERE key = '" + key + "'"),
              std::vector<std::string>{std::to_string(value)})
        << key;
  }
}

INSTANTIATE_TEST_SUITE_P(Fault, GameOnBadSaveFile, ::testing::ValuesIn(BadSaves()),
                         [](const ::testing::TestParamInfo<BadSave>& row) { return row.param.label; });

}  // namespace
