// Save files as a crash, a full disk, a bad disk or another program can leave them. Each
// is built here from scratch; for each, the store (and the game) starts, the file is
// salvaged and moved aside as the log's one line says, and no byte of it is deleted.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/storage/sqlite_saved_values.h"
#include "tests/e2e/binary_runner.h"
#include "tests/support/file_faults.h"
#include "tests/support/store_files.h"

namespace {

namespace fs = std::filesystem;

using namespace store_files;

using Values = std::map<std::string, int32_t>;
const Values kProgress = {{"cash", 450}, {"bestWave", 12}, {"t3", 1}};

// The files of one save, by name suffix ("" for the main file, "-wal", "-held"), as bytes.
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

// A closed store holding values, then changed by sql on a plain connection.
std::string StoreChangedBy(const fs::path& scratch, const Values& values, const std::string& sql) {
  const fs::path file = scratch / "changed.db";
  WriteBytes(file, StoreHolding(scratch, values));
  RawQuery(file, sql);
  std::string bytes = ReadBytes(file);
  fs::remove(file);
  return bytes;
}

// A database of another program's making, built by sql.
std::string DatabaseBuiltBy(const fs::path& scratch, const std::string& sql) {
  const fs::path file = scratch / "built.db";
  RawQuery(file, sql);
  std::string bytes = ReadBytes(file);
  fs::remove(file);
  return bytes;
}

int RootPageOf(const fs::path& scratch, const std::string& bytes, const std::string& type) {
  const fs::path file = scratch / "root.db";
  WriteBytes(file, bytes);
  const int page = std::stoi(
      RawQuery(file, "SELECT rootpage FROM sqlite_schema WHERE type = '" + type + "' AND tbl_name = 'saved_values'").at(0));
  fs::remove(file);
  return page;
}

std::string WithByteFlipped(std::string bytes, size_t offset, unsigned char mask) {
  bytes.at(offset) = static_cast<char>(static_cast<unsigned char>(bytes[offset]) ^ mask);
  return bytes;
}

// A store whose key index no longer matches its table: "cash" is spelt "cbsh" in the index
// page only. SQLite's quick check passes it; lookups of "cash" find nothing.
std::string StoreWithStaleIndex(const fs::path& scratch, const Values& values) {
  std::string bytes = StoreHolding(scratch, values);
  const size_t pageStart = static_cast<size_t>(RootPageOf(scratch, bytes, "index") - 1) * 4096;
  const size_t at = bytes.find("cash", pageStart);
  EXPECT_LT(at, pageStart + 4096);
  bytes[at + 1] = 'b';
  const fs::path file = scratch / "stale-index.db";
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

std::string StoreWithIndexPageZeroed(const fs::path& scratch) {
  std::string bytes = StoreHolding(scratch, kProgress);
  const size_t pageStart = static_cast<size_t>(RootPageOf(scratch, bytes, "index") - 1) * 4096;
  std::fill(bytes.begin() + static_cast<long>(pageStart), bytes.begin() + static_cast<long>(pageStart + 4096), '\0');
  return bytes;
}

// Progress among ten other keys, with bits flipped in one of them in the table's page:
// SQLite stops with "malformed" on that row; the rows around it read whole.
std::string StoreWithBitFlipsInItsTablePage(const fs::path& scratch) {
  Values values = kProgress;
  for (int i = 0; i < 10; ++i) values["other" + std::to_string(i)] = i;
  std::string bytes = StoreHolding(scratch, values);
  const size_t pageStart = static_cast<size_t>(RootPageOf(scratch, bytes, "table") - 1) * 4096;
  const size_t key = bytes.find("other3", pageStart);
  EXPECT_LT(key, pageStart + 4096);
  for (size_t offset : {key - 3, key - 2}) bytes = WithByteFlipped(bytes, offset, 0x40);
  return bytes;
}

// The schema's page with its b-tree header wiped: SQLite cannot find any table.
std::string StoreWithItsSchemaPageDamaged(const fs::path& scratch) {
  std::string bytes = StoreHolding(scratch, kProgress);
  std::fill(bytes.begin() + 100, bytes.begin() + 112, '\x55');
  return bytes;
}

std::string StoreWithValuesOfOtherTypes(const fs::path& scratch) {
  return StoreChangedBy(scratch, {{"t1", 1}},
                        "INSERT INTO saved_values VALUES ('cash', 'lots'), ('st', 1.5), ('bestWave', 1099511627776)");
}

std::string RandomBytes(size_t count) {
  std::mt19937 random(1234);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// The -held file of another save's session that ended in a crash while another program
// held a read open on that save: the store could not restart its log, so the session's
// last writes went to the -held file, and nothing folded them in.
std::string HeldFileOfAnotherSave(const fs::path& scratch, const Values& values) {
  const fs::path file = scratch / "other-save.db";
  EXPECT_TRUE(file_faults::InAProcessThatCrashesAfter([&] {
    SavedValues* store = SqliteSavedValues::Open(file.string(), {.checkpointAfterPages = 4, .presizeLogPages = 16}).release();
    sqlite3* reader = nullptr;
    sqlite3_open(file.c_str(), &reader);
    sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM saved_values;", nullptr, nullptr, nullptr);
    for (int i = 0; i < 200; ++i) store->SetInt("other" + std::to_string(i), i);  // fills the pinned log
    for (const auto& [key, value] : values) store->SetInt(key, value);
    return true;  // never closed: the process ends as a crash would
  }));
  std::string held = ReadBytes(file.string() + "-held");
  for (const char* suffix : {"", "-wal", "-shm", "-held"}) fs::remove(file.string() + suffix);
  EXPECT_NE(held.find("bestWave"), std::string::npos) << "no write was held back";
  return held;
}

// A -held file of the store's own making but for records written by hand with an epoch
// the store can never have written (the file's format: a header naming the store, then
// records of magic, key length, epoch, value, key, checksum).
uint32_t Fnv(const std::string& bytes) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : bytes) hash = (hash ^ c) * 16777619u;
  return hash;
}
std::string Le32(uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
  return bytes;
}
std::string HeldFileWithEpoch(uint32_t storeId, uint32_t epoch, const Values& values) {
  std::string header = std::string("popwave-held-v2", 16) + Le32(storeId);
  header += Le32(Fnv(header));
  std::string regions(2 * 64 * 1024, '\0');
  std::string records;
  for (const auto& [key, value] : values) {
    std::string record = std::string(1, '\xB7') + static_cast<char>(key.size()) + '\0' + Le32(epoch) +
                         Le32(static_cast<uint32_t>(value)) + key;
    records += record + Le32(Fnv(record));
  }
  regions.replace((epoch % 2) * 64 * 1024, records.size(), records);
  return header + std::string(4096 - header.size(), '\0') + regions;
}

// The store's files with such a -held file beside them.
SaveFiles StoreWithHeldEpoch(const fs::path& scratch, uint32_t epoch) {
  const std::string store = StoreHolding(scratch, kProgress);
  const fs::path file = scratch / "id.db";
  WriteBytes(file, store);
  const auto storeId = static_cast<uint32_t>(std::stoll(RawQuery(file, "PRAGMA application_id").at(0)));
  fs::remove(file);
  return {{"", store}, {"-held", HeldFileWithEpoch(storeId, epoch, {{"cash", 2411926}, {"bestWave", 2}})}};
}

struct BadSave {
  std::string label;
  std::function<SaveFiles(const fs::path& scratch)> files;
  std::vector<std::string> logSays;  // all in the one log line
  bool movedAside;                   // the save moved aside, or left in place
  Values readsAfter;                 // what the store reads at the start, and the file holds after a write
  Values readsAsDefault;             // keys that read as absent
  bool heldSetAside = false;         // the -held file moved aside on its own
  // Checks on the file after the store's first write, beyond readsAfter.
  std::function<void(const fs::path& file)> fileAfterWrite;
  friend void PrintTo(const BadSave& save, std::ostream* out) { *out << save.label; }
};

SaveFiles Main(std::string bytes) { return {{"", std::move(bytes)}}; }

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
       [](const fs::path& s) { return Main(StoreWithStaleIndex(s, kProgress)); },
       {"has an index that no longer matches its table", "integrity check", "kept the 3 values it held"},
       true, kProgress, {}},
      {"StaleIndexWithASecondCashRow",
       [](const fs::path& s) { return Main(StoreWithStaleIndexAndASecondRow(s)); },
       {"has an index that no longer matches its table", "kept the 3 values it held"},
       true, {{"cash", 980}, {"bestWave", 12}, {"t3", 1}}, {}},
      {"ValuesOfOtherTypes",
       [](const fs::path& s) { return Main(StoreWithValuesOfOtherTypes(s)); },
       {"holds values that are not 32-bit integers", "\"cash\" (text lots)", "\"st\" (real 1.5)",
        "\"bestWave\" (the integer 1099511627776)", "each reads as its default"},
       false, {{"t1", 1}}, {{"st", 0}, {"bestWave", 0}}, false,
       [](const fs::path& file) {
         // Not written by the game, so still in the file as they were.
         EXPECT_EQ(RawQuery(file, "SELECT key, typeof(value) FROM saved_values ORDER BY key"),
                   (std::vector<std::string>{"bestWave|integer", "cash|integer", "st|real", "t1|integer"}));
       }},

      // Files that are not a store at all: moved aside, nothing taken from them.
      {"RandomBytes", [](const fs::path&) { return Main(RandomBytes(8192)); },
       {"is not a readable save store (cannot read it as a database: file is not a database)",
        "no values could be read from it (it is not a SQLite database)", "starting from an empty store"},
       true, {}, {{"cash", 0}, {"bestWave", 0}}},
      {"AnotherProgramsDatabase",
       [](const fs::path& s) {
         return Main(DatabaseBuiltBy(s, "CREATE TABLE scores (key TEXT, value INTEGER); INSERT INTO scores VALUES ('cash', 99);"));
       },
       {"is not a readable save store", "without a saved_values table",
        "no values could be read from it (it has no saved_values table)"},
       true, {}, {{"cash", 0}}},

      // Damaged saves whose values can still be read, by SQLite or page by page.
      {"HeaderByte20Flipped", [](const fs::path& s) { return Main(WithByteFlipped(StoreHolding(s, kProgress), 20, 0x10)); },
       {"is not a readable save store", "Extends off end of page", "kept the 3 values it held"}, true, kProgress, {}},
      {"HeaderByte52Flipped", [](const fs::path& s) { return Main(WithByteFlipped(StoreHolding(s, kProgress), 52, 0x01)); },
       {"is not a readable save store", "max rootpage", "kept the 3 values it held"}, true, kProgress, {}},
      {"HeaderByte18Flipped", [](const fs::path& s) { return Main(WithByteFlipped(StoreHolding(s, kProgress), 18, 0x01)); },
       {"is not a readable save store", "its header asks for a newer file format (version 3)", "kept the 3 values it held"}, true, kProgress, {}},
      {"IndexPageZeroed", [](const fs::path& s) { return Main(StoreWithIndexPageZeroed(s)); },
       {"its integrity", "kept the 3 values it held"}, true, kProgress, {}},
      {"CutAtByte8193", [](const fs::path& s) { return Main(StoreHolding(s, kProgress).substr(0, 8193)); },
       {"integrity check", "kept the 3 values it held"}, true, kProgress, {}},
      {"BitFlipsInTheTablePage", [](const fs::path& s) { return Main(StoreWithBitFlipsInItsTablePage(s)); },
       {"integrity check", "values it held (read page by page, as SQLite could not: database disk image is malformed)"},
       true, kProgress, {}},
      {"SchemaPageDamaged", [](const fs::path& s) { return Main(StoreWithItsSchemaPageDamaged(s)); },
       {"is not a readable save store", "kept the 3 values it held (read page by page"}, true, kProgress, {}},
      {"AnExtraColumn",
       [](const fs::path& s) {
         return Main(DatabaseBuiltBy(s, "CREATE TABLE saved_values (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL, note TEXT);"
                                        "INSERT INTO saved_values VALUES ('cash', 450, 'a'), ('bestWave', 12, NULL), ('t3', 1, 'b');"));
       },
       {"has columns (key TEXT PRIMARY KEY, value INTEGER, note TEXT)", "kept the 3 values it held"}, true, kProgress, {}},
      {"NoPrimaryKey",
       [](const fs::path& s) {
         return Main(DatabaseBuiltBy(s, "CREATE TABLE saved_values (key TEXT, value INTEGER);"
                                        "INSERT INTO saved_values VALUES ('cash', 7), ('bestWave', 12), ('t3', 1), ('cash', 450);"));
       },
       {"expected (key TEXT PRIMARY KEY, value INTEGER)", "kept the 3 values it held"}, true, kProgress, {}},

      // A schema that is not the store's own: nothing of it runs, the values are kept.
      {"ATriggerThatZeroesBestWave",
       [](const fs::path& s) {
         return Main(StoreChangedBy(s, kProgress,
                                    "CREATE TRIGGER zero_best AFTER UPDATE ON saved_values BEGIN "
                                    "UPDATE saved_values SET value = 0 WHERE key = 'bestWave'; END;"));
       },
       {"holds more than the store's one table: trigger zero_best", "kept the 3 values it held"}, true, kProgress, {}},
      {"AView",
       [](const fs::path& s) { return Main(StoreChangedBy(s, kProgress, "CREATE VIEW cash_only AS SELECT value FROM saved_values;")); },
       {"holds more than the store's one table: view cash_only", "kept the 3 values it held"}, true, kProgress, {}},
      {"AnExtraTable",
       [](const fs::path& s) { return Main(StoreChangedBy(s, kProgress, "CREATE TABLE notes (text TEXT);")); },
       {"holds more than the store's one table: table notes", "kept the 3 values it held"}, true, kProgress, {}},

      // -held files that are not this store's: set aside, never read.
      {"HeldFileOfAnotherSave",
       [](const fs::path& s) {
         return SaveFiles{{"", StoreHolding(s, kProgress)}, {"-held", HeldFileOfAnotherSave(s, {{"cash", 12}, {"bestWave", 2}})}};
       },
       {"-held' is not this save's (it belongs to another save", "its writes are not taken in"}, false, kProgress, {}, true},
      {"HeldFileWithEpoch0xFFFFFFFF", [](const fs::path& s) { return StoreWithHeldEpoch(s, 0xFFFFFFFFu); },
       {"-held' is not this save's (2 of its records are of an epoch past the store's"}, false, kProgress, {}, true},
      {"HeldFileWithEpoch0x7FFFFFFF", [](const fs::path& s) { return StoreWithHeldEpoch(s, 0x7FFFFFFFu); },
       {"-held' is not this save's (2 of its records are of an epoch past the store's"}, false, kProgress, {}, true},
  };
  return saves;
}


// Where each original file is now: at its place, or beside its aside name.
void ExpectNothingDeleted(const fs::path& dir, const SaveFiles& original, const BadSave& bad) {
  const std::vector<fs::path> aside = FilesStartingWith(dir, "save.db.corrupt-");
  for (const auto& entry : fs::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().filename().string().find(".salvage-"), std::string::npos) << "scratch left: " << entry.path();
  }
  if (bad.heldSetAside) {
    const std::vector<fs::path> held = FilesStartingWith(dir, "save.db-held.foreign-");
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(ReadBytes(held[0]), original.at("-held"));
  }
  if (!bad.movedAside) {
    EXPECT_TRUE(aside.empty());
    return;
  }
  ASSERT_FALSE(aside.empty());
  const std::string first = aside.front().string();
  const std::string base = original.count("") ? first : first.substr(0, first.size() - 4);
  for (const auto& [suffix, bytes] : original) EXPECT_EQ(ReadBytes(base + suffix), bytes) << "aside" << suffix;
  EXPECT_EQ(aside.size(), original.size());
}

class BadSaveFile : public ::testing::TestWithParam<BadSave> {};

TEST_P(BadSaveFile, TheStoreStartsWithOneLineKeepsWhatItCouldReadAndDeletesNothing) {
  const BadSave& bad = GetParam();
  TempDir dir, scratch;
  const std::string path = (dir.path / "save.db").string();
  const SaveFiles original = bad.files(scratch.path);
  for (const auto& [suffix, bytes] : original) WriteBytes(path + suffix, bytes);

  LogCapture log;
  auto store = SqliteSavedValues::Open(path);

  EXPECT_EQ(log.lines.size(), 1u);
  const LogLine line = log.lines.empty() ? LogLine{LogLevel::Info, "(no line)"} : log.lines[0];
  EXPECT_EQ(line.level, LogLevel::Warning);
  for (const std::string& part : bad.logSays) EXPECT_NE(line.text.find(part), std::string::npos) << line.text;
  EXPECT_NE(line.text.find(path), std::string::npos) << line.text;
  for (const auto& [key, value] : bad.readsAfter) EXPECT_EQ(store->GetInt(key, -1), value) << key;
  for (const auto& [key, unused] : bad.readsAsDefault) EXPECT_EQ(store->GetInt(key, -1), -1) << key;
  ExpectNothingDeleted(dir.path, original, bad);

  // The store works on; what it read is in the file after a write of another key, changed
  // by nothing; one row per key; and the next start finds nothing to mend...
  EXPECT_TRUE(store->SetInt("cash", 1234));
  EXPECT_TRUE(store->CanSave());
  store.reset();
  for (const auto& [key, value] : bad.readsAfter) {
    if (key == "cash") continue;
    EXPECT_EQ(RawQuery(path, "SELECT value FROM saved_values WHERE key = '" + key + "'"),
              std::vector<std::string>{std::to_string(value)})
        << key;
  }
  if (bad.fileAfterWrite) bad.fileAfterWrite(path);
  EXPECT_EQ(RawQuery(path, "SELECT count(*) FROM saved_values WHERE key = 'cash'"), std::vector<std::string>{"1"});
  EXPECT_EQ(RawQuery(path, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  const size_t linesBefore = log.lines.size();
  store = SqliteSavedValues::Open(path);
  EXPECT_EQ(store->GetInt("cash", -1), 1234);
  // ...except values of another type, which it names again until the game writes them.
  EXPECT_EQ(log.lines.size(), linesBefore + (bad.fileAfterWrite ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(Fault, BadSaveFile, ::testing::ValuesIn(BadSaves()),
                         [](const ::testing::TestParamInfo<BadSave>& row) { return row.param.label; });

// The game itself, on the same files: it starts, runs and exits cleanly, its only problem
// line is the store's, and the file holds what the store read.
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
  EXPECT_EQ(lines.size(), 1u) << run.err;
  if (lines.empty()) lines.push_back("(no line)");
  for (const std::string& part : bad.logSays) EXPECT_NE(lines[0].find(part), std::string::npos) << lines[0];
  ExpectNothingDeleted(dir, original, bad);
  for (const auto& [key, value] : bad.readsAfter) {
    EXPECT_EQ(RawQuery(path, "SELECT value FROM saved_values WHERE key = '" + key + "'"),
              std::vector<std::string>{std::to_string(value)})
        << key;
  }
}

INSTANTIATE_TEST_SUITE_P(Fault, GameOnBadSaveFile, ::testing::ValuesIn(BadSaves()),
                         [](const ::testing::TestParamInfo<BadSave>& row) { return row.param.label; });

}  // namespace
