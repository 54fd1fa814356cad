/*
 * Checks that saved values read back exactly, outlive the store that wrote them, and are neither
 * lost nor silently dropped when the file is damaged, locked, full or left by a crash. A shared
 * suite runs the same expectations against the memory and the SQLite store; the rest targets the
 * file store. Most of those tests write through a store, close it, then reopen it or query the
 * file directly. Closing comes first because an open store may keep recent writes in the -wal file
 * beside the main one. Captured log lines are counted as well, so that one problem yields one
 * message.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <iostream>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/log.h"
#include "tests/support/file_faults.h"
#include "tests/support/store_files.h"
#include "platform/memory_saved_values.h"
#include "platform/saved_values.h"
#include "platform/storage/held_writes_file.h"
#include "platform/storage/save_file_aside.h"
#include "platform/storage/sqlite_saved_values.h"
#include "platform/storage/sqlite_store_file.h"
#include "platform/storage/wal_checkpointer.h"

namespace fs = std::filesystem;

namespace {

using namespace store_files;
using file_faults::FileSizeCap;
using file_faults::InAProcessThatCrashesAfter;

// Besides being an edge value, kMin serves as a default that no write in the test could have
// produced, so a lost key cannot pass for a stored one.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();



// Keys the game could never produce from SQL text it pasted together: quotes, statement
// separators, LIKE wildcards, case and space variants, text outside ASCII.
const std::vector<std::string> kAwkwardKeys = {
    "cash", "Cash", "cash ", " cash", "", "t1", "t10", "it's", "say \"hi\"", "a;b", "%", "_", "c_sh",
    "x'); DELETE FROM saved_values; --", "' OR '1'='1", "ключ", "\xF0\x9F\x8E\x88 wave", "tab\there", "line\nbreak",
};

// ---------------------------------------------------------------------------------------
// The behaviour every store shares, run against the in-memory store and the file store.

struct StoreKind {
  // Becomes the last part of the test's name through the generator given to
  // INSTANTIATE_TEST_SUITE_P, so it may hold only letters, digits and underscores.
  const char* name;
  // Opens a new store in the test's own directory. The memory store ignores the directory.
  std::function<std::unique_ptr<SavedValues>(const fs::path& dir)> open;
};

class SavedValuesBehaviour : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no store is then opened at
    // a path outside a temporary directory.
    ASSERT_FALSE(dir.path.empty());
    store = GetParam().open(dir.path);
  }
  void TearDown() override {
    // The store closes before the log is looked at, so that lines written while closing count too.
    // The message after the check is built only when it fails, which is why front() is not called
    // on an empty list.
    store.reset();
    EXPECT_TRUE(log.lines.empty()) << "unexpected log line: " << log.lines.front().text;
  }

  // Declared first and so destroyed last: the directory outlives the store whose files lie in it.
  TempDir dir;
  LogCapture log;
  std::unique_ptr<SavedValues> store;
};

TEST_P(SavedValuesBehaviour, AbsentKeysReadAsTheirDefault) {
  // Another key is present, so a lookup that ignored its key would return 9 instead of the
  // default.
  store->SetInt("bestWave", 9);
  for (int32_t defaultValue : {0, 1, 100, -1, kMin, kMax}) {
    EXPECT_EQ(store->GetInt("cash", defaultValue), defaultValue);
  }
}

TEST_P(SavedValuesBehaviour, EveryInt32ReadsBackExactlyAndOverwrites) {
  // All values go to the same key, so each one after the first is also an overwrite. The default 7
  // is not in the list and would give away a write that was lost.
  for (int32_t value : {0, 1, -1, 2, 100, -100, 123456789, kMax, kMin, kMin + 1, kMax - 1}) {
    store->SetInt("cash", value);
    EXPECT_EQ(store->GetInt("cash", 7), value);
  }
  store->SetInt("st", 3);
  store->SetInt("cash", 250);
  EXPECT_EQ(store->GetInt("cash", 7), 250);
  EXPECT_EQ(store->GetInt("st", 7), 3);
}

TEST_P(SavedValuesBehaviour, DeleteAllLeavesEveryKeyAtItsDefaultAndTheStoreUsable) {
  for (const char* key : {"cash", "bestWave", "t0", "tutwatch"}) store->SetInt(key, 5);
  store->DeleteAll();
  for (const char* key : {"cash", "bestWave", "t0", "tutwatch"}) EXPECT_EQ(store->GetInt(key, -3), -3) << key;
  store->DeleteAll();  // on an empty store too
  store->SetInt("cash", 120);
  EXPECT_EQ(store->GetInt("cash", 100), 120);
}

TEST_P(SavedValuesBehaviour, KeysAreTakenLiterally) {
  store->SetInt("cash", 42);
  // Pasted into SQL, this key would match every row.
  EXPECT_EQ(store->GetInt("' OR '1'='1", -5), -5);
  // Compared with LIKE, the underscore would match any character, and this would find the 42
  // stored under "cash".
  EXPECT_EQ(store->GetInt("c_sh", -5), -5);
  // All keys are written before any is read. If two of them were folded together, the earlier
  // would show the later one's value: "cash" holds -7 and "Cash" holds 3, so ignoring case would
  // make "cash" read 3.
  for (size_t i = 0; i < kAwkwardKeys.size(); ++i) store->SetInt(kAwkwardKeys[i], static_cast<int32_t>(i) * 10 - 7);
  for (size_t i = 0; i < kAwkwardKeys.size(); ++i) {
    EXPECT_EQ(store->GetInt(kAwkwardKeys[i], kMin), static_cast<int32_t>(i) * 10 - 7) << "key: " << kAwkwardKeys[i];
  }
  // An empty view without storage is the empty key too.
  store->SetInt(std::string_view(), 55);
  EXPECT_EQ(store->GetInt("", 0), 55);
  EXPECT_EQ(store->GetInt(std::string_view(), 0), 55);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, SavedValuesBehaviour,
    ::testing::Values(StoreKind{"Memory", [](const fs::path&) { return std::make_unique<MemorySavedValues>(); }},
                      StoreKind{"Sqlite", [](const fs::path& dir) { return SqliteSavedValues::Open((dir / "save.db").string()); }}),
    [](const ::testing::TestParamInfo<StoreKind>& param) { return param.param.name; });

// ---------------------------------------------------------------------------------------
// The file store.

class SqliteSavedValuesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir.path.empty()); }
  // Repeated calls open the same file, which is how the tests start a new session on it.
  std::unique_ptr<SavedValues> Open(SqliteSavedValuesOptions options = {}) {
    return SqliteSavedValues::Open(path.string(), options);
  }

  // Must stay above path, whose initializer reads dir.path; members are initialized in the order
  // they are declared.
  TempDir dir;
  fs::path path = dir.path / "save.db";
};

TEST_F(SqliteSavedValuesTest, ValuesAndDeletionSurviveReopening) {
  LogCapture log;
  auto store = Open();
  for (size_t i = 0; i < kAwkwardKeys.size(); ++i) store->SetInt(kAwkwardKeys[i], kMin + static_cast<int32_t>(i));
  // The old store is closed explicitly. Assigning the result of Open() alone would open the second
  // store while the first still had the file, and would not test a reopening.
  store.reset();
  store = Open();
  for (size_t i = 0; i < kAwkwardKeys.size(); ++i) {
    EXPECT_EQ(store->GetInt(kAwkwardKeys[i], 0), kMin + static_cast<int32_t>(i)) << "key: " << kAwkwardKeys[i];
  }
  store->DeleteAll();
  store->SetInt("cash", 90);
  store.reset();
  store = Open();
  // t1 was among the keys written before DeleteAll, so the default here shows that the deletion
  // itself reached the file.
  EXPECT_EQ(store->GetInt("t1", -1), -1);
  EXPECT_EQ(store->GetInt("cash", -1), 90);
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(SqliteSavedValuesTest, TheFileHoldsEachKeyAsItsExactText) {
  auto store = Open();
  for (size_t i = 0; i < kAwkwardKeys.size(); ++i) store->SetInt(kAwkwardKeys[i], static_cast<int32_t>(i));
  store.reset();
  std::vector<std::string> expected;
  for (size_t i = 0; i < kAwkwardKeys.size(); ++i) expected.push_back(kAwkwardKeys[i] + "|" + std::to_string(i));
  // Both sides are sorted because a query without ORDER BY promises no row order. The rows come
  // back with their columns joined by a bar, as in "cash|0".
  std::sort(expected.begin(), expected.end());
  auto rows = RawQuery(path, "SELECT key, value FROM saved_values");
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, expected);
}

TEST_F(SqliteSavedValuesTest, ClosingFoldsTheLogIntoTheMainFile) {
  auto store = Open();
  for (int i = 0; i < 200; ++i) store->SetInt("cash", i);
  store.reset();
  EXPECT_FALSE(fs::exists(path.string() + "-wal"));
  // The main file alone, without any log beside it, holds the last value.
  fs::path copy = dir.path / "copy.db";
  // A copy under another name has no -wal beside it, so SQLite can read only what was folded into
  // the main file.
  fs::copy_file(path, copy);
  EXPECT_EQ(RawQuery(copy, "SELECT value FROM saved_values WHERE key = 'cash'"), std::vector<std::string>{"199"});
}

TEST_F(SqliteSavedValuesTest, CheckpointFoldsTheLogIntoTheMainFileWhileTheStoreStaysOpen) {
  // Without presizing, the length of the log comes only from the frames written to it, so the size
  // taken below reflects these 200 writes.
  auto store = Open({.presizeLogPages = 0});
  for (int i = 0; i < 200; ++i) store->SetInt("t" + std::to_string(i % 20), i);
  const auto logBytes = fs::file_size(path.string() + "-wal");
  EXPECT_GT(logBytes, 0u);
  store->Checkpoint();
  // The log keeps its length for the writes to come.
  EXPECT_EQ(fs::file_size(path.string() + "-wal"), logBytes);
  fs::path copy = dir.path / "copy.db";
  fs::copy_file(path, copy);
  // The last round of writes leaves t0 to t19 holding 180 to 199: twenty values, with the sum 20 *
  // (180 + 199) / 2 = 3790.
  EXPECT_EQ(RawQuery(copy, "SELECT count(*), sum(value) FROM saved_values"), std::vector<std::string>{"20|3790"});
  store->SetInt("cash", 5);
  EXPECT_EQ(store->GetInt("cash", 0), 5);
}

TEST_F(SqliteSavedValuesTest, WritesRacingBackgroundCheckpointsAreAllKept) {
  // A tiny threshold: the checkpointer restarts the log all along, holding writes back.
  auto store = Open({.checkpointAfterPages = 4});
  std::map<std::string, int32_t> expected;
  constexpr int kWrites = 3000;
  for (int i = 0; i < kWrites; ++i) {
    // The keys repeat after 97 writes, so k0 takes 0, then 97, then 194. An old value that
    // overtook a newer one during a checkpoint would show up in the comparison after reopening.
    std::string key = "k" + std::to_string(i % 97);
    store->SetInt(key, i);
    expected[key] = i;
    // Read straight after the write, whether the value went into the file or is being held back:
    // the caller must not be able to tell the difference.
    ASSERT_EQ(store->GetInt(key, -1), i);
  }
  store.reset();
  EXPECT_EQ(RawQuery(path, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  store = Open();
  for (const auto& [key, value] : expected) EXPECT_EQ(store->GetInt(key, -1), value) << key;
}

// Another program reading the save and never finishing: no checkpoint can restart the
// log. Writes are held back, then wait a moment, and the log stays near its given length.
TEST_F(SqliteSavedValuesTest, AReaderThatPinsTheLogNeitherLosesWritesNorGrowsTheLog) {
  constexpr int kLogPages = 16;
  auto store = Open({.checkpointAfterPages = 4, .presizeLogPages = kLogPages});
  store->SetInt("cash", 1);
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &reader), SQLITE_OK);
  // BEGIN alone takes no snapshot in SQLite; the SELECT does. The open transaction then keeps that
  // snapshot, and with it the part of the log it relies on.
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM saved_values;", nullptr, nullptr, nullptr), SQLITE_OK);
  std::map<std::string, int32_t> expected;
  for (int i = 0; i < 5000; ++i) {
    std::string key = "k" + std::to_string(i % 97);
    store->SetInt(key, i);
    expected[key] = i;
    ASSERT_EQ(store->GetInt(key, -1), i);
  }
  // The log's given length, and a few pages for each time the held writes had to go in.
  EXPECT_LE(fs::file_size(path.string() + "-wal"), 32u + (kLogPages + 32u) * (4096 + 24));
  // Ending the read transaction lets go of the snapshot, so closing the store can fold the log.
  sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(reader);
  store.reset();
  store = Open();
  for (const auto& [key, value] : expected) EXPECT_EQ(store->GetInt(key, -1), value) << key;
}

// Writes held back during a checkpoint, then a crash: the next start takes them in, once.
TEST_F(SqliteSavedValuesTest, HeldBackWritesOfASessionThatCrashedAreTakenInOnce) {
  LogCapture log;
  // The temporary store closes at the end of this statement, leaving a complete file for the raw
  // queries that follow.
  Open()->SetInt("cash", 1);
  RawQuery(path, "PRAGMA user_version = 4");  // epoch 4 is in the store
  {
    // The held file has to carry the id of the store it belongs to. SQLite prints application_id
    // as a signed number, so it is read as a wide integer and then narrowed to the same 32 bits.
    const auto storeId = static_cast<uint32_t>(std::stoll(RawQuery(path, "PRAGMA application_id").at(0)));
    auto held = HeldWritesFile::Open(path.string() + "-held", storeId).file;
    ASSERT_NE(held, nullptr);
    held->StartEpoch(4);
    held->Append("cash", 99);  // older than the store: never read again
    // One past the store's epoch 4, so these records count as not yet taken in. The record of
    // epoch 4 does not, and 99 must not appear.
    held->StartEpoch(5);
    held->Append("cash", 7);
    held->Append("bestWave", 3);
  }
  EXPECT_TRUE(InAProcessThatCrashesAfter([&] {
    // Releasing the pointer keeps the destructor from running; closing the store would tidy up the
    // very files the crash should leave behind.
    SavedValues* store = Open().release();  // never closed
    EXPECT_EQ(store->GetInt("cash", 0), 7);
    EXPECT_EQ(store->GetInt("bestWave", 0), 3);
    return store->SetInt("cash", 9);  // newer than the held record, which must not win again
  }));
  // Still there after the crash, so the next opening meets the same records again. Taking them in
  // twice would turn cash from 9 back to 7.
  EXPECT_TRUE(fs::exists(path.string() + "-held"));
  auto store = Open();
  EXPECT_EQ(store->GetInt("cash", 0), 9);
  EXPECT_EQ(store->GetInt("bestWave", 0), 3);
  store.reset();  // closing takes the file away: every record in it is in the store
  EXPECT_FALSE(fs::exists(path.string() + "-held"));
  EXPECT_TRUE(log.lines.empty()) << log.lines.front().text;
}

// A -held file whose records claim an epoch the store never reached (made by hand, or left
// by a later copy of this save) is set aside, and holding back writes goes on as before.
TEST_F(SqliteSavedValuesTest, AHeldFileOfAnImpossibleEpochIsSetAsideAndWritesAreStillHeldBack) {
  Open()->SetInt("cash", 450);
  {
    const auto storeId = static_cast<uint32_t>(std::stoll(RawQuery(path, "PRAGMA application_id").at(0)));
    auto held = HeldWritesFile::Open(path.string() + "-held", storeId).file;
    ASSERT_NE(held, nullptr);
    // The largest signed 32-bit number, far past the epoch 0 that the new store is at.
    held->StartEpoch(0x7FFFFFFF);
    ASSERT_TRUE(held->Append("cash", 2411926));
  }
  LogCapture log;
  // The low checkpoint threshold and the short log let a hundred writes reach the point where they
  // are held back.
  auto store = Open({.checkpointAfterPages = 4, .presizeLogPages = 16});
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].text.find("is not this save's (1 of its records are of an epoch past the store's 0)"),
            std::string::npos)
      << log.lines[0].text;
  EXPECT_EQ(store->GetInt("cash", 0), 450);
  ASSERT_EQ(FilesStartingWith(dir.path, "save.db-held.foreign-").size(), 1u);

  sqlite3* reader = nullptr;  // pins the log: once it is full, writes are held back
  ASSERT_EQ(sqlite3_open(path.c_str(), &reader), SQLITE_OK);
  store->SetInt("cash", 451);
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM saved_values;", nullptr, nullptr, nullptr), SQLITE_OK);
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(store->SetInt("cash", 500 + i));
  // The store is still open here; closing it would remove the held file. The search starts past
  // the header, so that only the records can match.
  const std::string held = ReadBytes(path.string() + "-held");
  EXPECT_NE(held.find("cash", HeldWritesFile::kHeaderBytes), std::string::npos) << "no write was held back";
  sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(reader);
  store.reset();
  // The last of the hundred writes was 500 + 99, and it must win whether it was held back or went
  // into the log.
  EXPECT_EQ(Open()->GetInt("cash", 0), 599);
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(SqliteSavedValuesTest, TheLogIsSizedAtOpenAndLaterOpensReadOnlyWhatWasWritten) {
  auto store = Open({.presizeLogPages = 300});
  // The 32-byte log header plus 300 frames of 4120 bytes: at least 1,236,032 bytes before anything
  // has been saved by the test.
  EXPECT_GE(fs::file_size(path.string() + "-wal"), 32u + 300u * (4096 + 24));
  for (int i = 0; i < 50; ++i) store->SetInt("k" + std::to_string(i), i);
  // A copy of the open store, its log with the zeros past its frames included, is whole.
  const fs::path copy = dir.path / "copy.db";
  fs::copy_file(path, copy);
  // SQLite looks for a log under the database's own name with -wal added, so the copied log has to
  // be renamed along with its database.
  fs::copy_file(path.string() + "-wal", copy.string() + "-wal");
  EXPECT_EQ(RawQuery(copy, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  // The values 0 to 49 add up to 1225.
  EXPECT_EQ(RawQuery(copy, "SELECT count(*), sum(value) FROM saved_values"), std::vector<std::string>{"50|1225"});
}

TEST(SqliteSavedValuesCheckpointer, ARequestedCheckpointFoldsTheLogIntoTheMainFile) {
  TempDir dir;
  const std::string path = (dir.path / "save.db").string();
  // A store whose own checkpointer is never asked: its writes stay in the log.
  auto store = SqliteSavedValues::Open(path, {.checkpointAfterPages = 1 << 30});
  for (int i = 0; i < 50; ++i) store->SetInt("k" + std::to_string(i), i);
  // Shows what the main file holds without its log. The table is looked up first because its
  // creation may itself still be in the log only, and selecting from it would then fail.
  auto mainFileAlone = [&] {
    fs::path copy = dir.path / "copy.db";
    // copy_file refuses to overwrite, and this runs more than once.
    fs::remove(copy);
    fs::copy_file(path, copy);
    return RawQuery(copy, "SELECT count(*) FROM sqlite_schema WHERE name = 'saved_values'").front() == "1"
               ? RawQuery(copy, "SELECT count(*), sum(value) FROM saved_values").front()
               : "no table";
  };
  // Makes sure the rows are not in the main file yet; otherwise the check after the checkpoint
  // would prove nothing.
  ASSERT_NE(mainFileAlone(), "50|1225");

  StoreFileOpening second = OpenCheckpointConnection(path);
  ASSERT_NE(second.connection, nullptr) << second.reason;
  {
    // The inner block sets when the checkpointer is destroyed: the requested checkpoint must be
    // finished before the main file is examined below.
    WalCheckpointer checkpointer(second.connection, path + "-wal", 10, 1000);
    checkpointer.OnCommit(9);   // below the threshold: nothing to do
    checkpointer.OnCommit(60);  // destroying it runs the checkpoint asked for
  }
  EXPECT_EQ(mainFileAlone(), "50|1225");
  // The store stayed open while another connection folded its log, and must go on reading
  // correctly afterwards.
  EXPECT_EQ(store->GetInt("k49", -1), 49);
}

// ---------------------------------------------------------------------------------------
// Files that are not our store.

struct BadFile {
  const char* what;
  // Builds the file's content, using a scratch directory for any database it needs, so that
  // nothing but the finished bytes reaches the directory under test.
  std::function<std::string(const fs::path& scratch)> bytes;
  int32_t cashAfter = 100;  // what "cash" reads in the fresh store: salvaged, or the default
  std::string logSays;      // what the one line says was kept
};

// The bytes of a SQLite database built by sql in a scratch file.
std::string DatabaseBytes(const fs::path& scratch, const std::string& sql) {
  fs::path file = scratch / "built.db";
  RawQuery(file, sql);
  std::string bytes = ReadBytes(file);
  // Removed so that the next database built here starts from no file.
  fs::remove(file);
  return bytes;
}

// Damages every seventh byte from offset 4096 on: 4096, 4103, 4110 and so forth. The first page
// stays whole, so the file still looks like a proper store until its table is read.
std::string CorruptedStoreBytes(const fs::path& scratch) {
  fs::path file = scratch / "store.db";
  auto store = SqliteSavedValues::Open(file.string());
  for (int i = 0; i < 300; ++i) store->SetInt("key" + std::to_string(i), i);
  // Closing folds the log, so that all 300 rows are in the main file when its bytes are read.
  store.reset();
  std::string bytes = ReadBytes(file);
  // Past the first page (the schema) lie the table's pages.
  for (size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(0xA5);
  fs::remove(file);
  return bytes;
}

// Each entry gives different content to refuse, from plain text to a nearly right table. The
// header case passes the length 16 explicitly, because the zero byte that ends SQLite's header
// would otherwise cut the string short.
const std::vector<BadFile> kBadFiles = {
    {"text", [](const fs::path&) { return std::string(5000, 'x') + "not a database\n"; }, 100,
     "no values could be read from it (it is not a SQLite database), starting from an empty store"},
    {"binary garbage",
     [](const fs::path&) {
       // The bytes come from arithmetic and are the same on every run. The first one is 17, not
       // the 'S' that a SQLite header begins with.
       std::string bytes(8192, '\0');
       for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + 17) % 251);
       return bytes;
     },
     100, "no values could be read from it (it is not a SQLite database)"},
    {"a SQLite header then garbage",
     [](const fs::path&) { return std::string("SQLite format 3\0", 16) + std::string(4080, '\x7f'); }, 100,
     "no values could be read from it"},
    {"another program's database",
     [](const fs::path& scratch) {
       return DatabaseBytes(scratch, "CREATE TABLE players (name TEXT, score INTEGER); INSERT INTO players VALUES ('ann', 3);");
     },
     100, "no values could be read from it (it has no saved_values table)"},
    {"our table name with a text value column",
     [](const fs::path& scratch) {
       return DatabaseBytes(scratch, "CREATE TABLE saved_values (key TEXT PRIMARY KEY, value TEXT); "
                                     "INSERT INTO saved_values VALUES ('cash', 'lots');");
     },
     100, "kept the 0 values it held, leaving out 1 that is not a 32-bit integer under a text key"},
    {"our table name without a primary key",
     [](const fs::path& scratch) {
       // The table lacks the primary key, so the file is still set aside, yet its one valid row is
       // carried over: cash reads 500 in the fresh store, not the default 100.
       return DatabaseBytes(scratch, "CREATE TABLE saved_values (key TEXT, value INTEGER); "
                                     "INSERT INTO saved_values VALUES ('cash', 500);");
     },
     500, "kept the 1 value it held"},
    {"our store with damaged pages", CorruptedStoreBytes, 100, ""},
};

TEST_F(SqliteSavedValuesTest, AFileThatIsNotOurStoreIsMovedAsideAndAFreshStoreStarts) {
  for (const BadFile& bad : kBadFiles) {
    SCOPED_TRACE(bad.what);
    TempDir scratch;
    // Kept for comparison: the file set aside must match it byte for byte, even where values were
    // salvaged from it.
    const std::string original = bad.bytes(scratch.path);
    WriteBytes(path, original);
    LogCapture log;

    auto store = Open();

    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, LogLevel::Warning);
    auto aside = FilesStartingWith(dir.path, "save.db.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(log.lines[0].text.find("'" + path.string() + "'"), std::string::npos) << log.lines[0].text;
    EXPECT_NE(log.lines[0].text.find("'" + aside[0].string() + "'"), std::string::npos) << log.lines[0].text;
    EXPECT_NE(log.lines[0].text.find(bad.logSays), std::string::npos) << log.lines[0].text;
    EXPECT_EQ(ReadBytes(aside[0]), original);
    EXPECT_EQ(store->GetInt("cash", 100), bad.cashAfter);
    store->SetInt("cash", 130);
    store.reset();
    EXPECT_EQ(Open()->GetInt("cash", 100), 130);
    // Reopening adds no line, so the fresh file is now accepted as the store.
    EXPECT_EQ(log.lines.size(), 1u);
    // Both files go before the next case, which expects to find exactly one file set aside.
    fs::remove(aside[0]);
    fs::remove(path);
  }
}

TEST_F(SqliteSavedValuesTest, TheLogBesideABadFileMovesWithIt) {
  const std::string garbage(4096, 'g');
  const std::string log = "a log that belongs to the bad file";
  WriteBytes(path, garbage);
  WriteBytes(path.string() + "-wal", log);
  LogCapture lines;
  auto store = Open();
  auto aside = FilesStartingWith(dir.path, "save.db.corrupt-");
  ASSERT_EQ(aside.size(), 2u);  // the file and its -wal
  EXPECT_EQ(ReadBytes(aside[0]), garbage);
  // The names sort with the main file first. Sharing one base name keeps the pair together, so
  // SQLite would still find the log beside the file it belongs to.
  EXPECT_EQ(aside[1].string(), aside[0].string() + "-wal");
  EXPECT_EQ(ReadBytes(aside[1]), log);
  store->SetInt("cash", 1);
  EXPECT_EQ(store->GetInt("cash", 0), 1);
  EXPECT_EQ(lines.lines.size(), 1u);
}

TEST_F(SqliteSavedValuesTest, EachBadFileGetsItsOwnAsideName) {
  LogCapture log;
  for (const char* bytes : {"first bad file", "second bad file", "third bad file"}) {
    WriteBytes(path, bytes);
    // These openings can fall within one second, where a name made only from the time would repeat
    // and a later file could replace an earlier one.
    Open().reset();
    fs::remove(path);
  }
  std::vector<std::string> kept;
  for (const auto& file : FilesStartingWith(dir.path, "save.db.corrupt-")) kept.push_back(ReadBytes(file));
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"first bad file", "second bad file", "third bad file"}));
}

TEST(SqliteSavedValuesAsideName, SkipsNamesTakenByAFileOrItsCompanions) {
  TempDir dir;
  const std::string path = (dir.path / "save.db").string();
  const std::string base = path + ".corrupt-20261222-211500";
  EXPECT_EQ(FreeAsidePath(path, "20261222-211500"), base);
  WriteBytes(base, "taken");
  // The name ending in -2 is itself free, but a file moved there would pick up this old log as its
  // own, so the search has to go on to -3.
  WriteBytes(base + "-2-wal", "a log left by an earlier move");
  EXPECT_EQ(FreeAsidePath(path, "20261222-211500"), base + "-3");
}

// ---------------------------------------------------------------------------------------
// Places where no store can be kept.

TEST_F(SqliteSavedValuesTest, AnUnusableLocationFallsBackToMemoryWithOneError) {
  struct Case {
    const char* what;
    fs::path savePath;
    // Puts the obstacle in place just before its case runs. It refers to the two paths above,
    // which outlive the loop.
    std::function<void()> prepare;
  };
  const fs::path regularFile = dir.path / "file";
  const fs::path directory = dir.path / "save.db";
  const std::vector<Case> cases = {
      {"parent is a regular file", regularFile / "popwave" / "save.db", [&] { WriteBytes(regularFile, "data"); }},
      {"path is a directory", directory,
       [&] {
         fs::create_directory(directory);
         WriteBytes(directory / "inside", "kept");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    LogCapture log;
    auto store = SqliteSavedValues::Open(c.savePath.string());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, LogLevel::Error);
    EXPECT_NE(log.lines[0].text.find(c.savePath.string()), std::string::npos) << log.lines[0].text;
    EXPECT_NE(log.lines[0].text.find("progress will not be saved"), std::string::npos) << log.lines[0].text;
    store->SetInt("cash", 3);
    EXPECT_EQ(store->GetInt("cash", 100), 3);
    store->DeleteAll();
    EXPECT_EQ(store->GetInt("cash", 100), 100);
  }
  // Whatever stood in the way belongs to someone else, so it must be neither changed nor moved
  // aside.
  EXPECT_EQ(ReadBytes(regularFile), "data");
  EXPECT_EQ(ReadBytes(directory / "inside"), "kept");
  EXPECT_TRUE(FilesStartingWith(dir.path, "save.db.").empty());
}

// ---------------------------------------------------------------------------------------
// Writes the file does not take, and files another program holds.

// Writes new keys until the log has grown past the frames that opening the store wrote,
// so that the next write must make the log file longer.
void GrowTheLog(SavedValues& store) {
  // ASSERT_TRUE returns from this helper only; the calling test would carry on after a failure
  // here.
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(store.SetInt("filler" + std::to_string(i), i));
}

TEST_F(SqliteSavedValuesTest, WritesTheFileRefusesAreReportedKeptAndSavedOnceItTakesThemAgain) {
  LogCapture log;
  // A log sized ahead would take these writes; one grown only as needed fails at once.
  auto store = Open({.presizeLogPages = 0, .retryFailedWritesEvery = std::chrono::milliseconds(0)});
  ASSERT_TRUE(store->SetInt("cash", 100));
  ASSERT_TRUE(store->SetInt("bestWave", 3));
  GrowTheLog(*store);
  const std::string wal = path.string() + "-wal";
  {
    // Capped at the log's present size, so the first write that has to lengthen it fails. The cap
    // ends with this block.
    FileSizeCap full(fs::file_size(wal));
    EXPECT_FALSE(store->SetInt("cash", 130));
    for (int32_t i = 0; i < 500; ++i) EXPECT_FALSE(store->SetInt("t" + std::to_string(i % 20), i));
    EXPECT_FALSE(store->DeleteAll());
    EXPECT_FALSE(store->SetInt("cash", 140));
    // The session reads what it wrote, the delete included.
    EXPECT_EQ(store->GetInt("cash", 0), 140);
    // bestWave was saved before the trouble began, so the default shows that reads honour a
    // deletion the file has not taken yet.
    EXPECT_EQ(store->GetInt("bestWave", -1), -1);
    EXPECT_EQ(store->GetInt("t5", -1), -1);
    store->Checkpoint();  // a scene load retries, and fails too
    ASSERT_EQ(log.lines.size(), 1u) << log.lines.back().text;
    EXPECT_EQ(log.lines[0].level, LogLevel::Error);
    EXPECT_NE(log.lines[0].text.find("cannot save \"cash\" in '" + path.string() + "'"), std::string::npos)
        << log.lines[0].text;
    EXPECT_NE(log.lines[0].text.find("kept in memory"), std::string::npos) << log.lines[0].text;
  }
  // The next write saves everything kept, and says so once.
  EXPECT_TRUE(store->SetInt("st", 2));
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[1].level, LogLevel::Info);
  EXPECT_NE(log.lines[1].text.find("works again"), std::string::npos) << log.lines[1].text;
  store.reset();
  // The kept deletion goes in before the kept values. Everything older, the filler keys included,
  // is gone, and only the 140 written after the deletion and the new st remain.
  EXPECT_EQ(RawQuery(path, "SELECT key, value FROM saved_values ORDER BY key"),
            (std::vector<std::string>{"cash|140", "st|2"}));

  // A second episode, ended by a scene load's checkpoint.
  store = Open({.presizeLogPages = 0});
  {
    FileSizeCap full(fs::exists(wal) ? fs::file_size(wal) : 0);
    EXPECT_FALSE(store->SetInt("cash", 150));
    EXPECT_FALSE(store->SetInt("cash", 160));  // within the second: kept, not tried
  }
  store->Checkpoint();
  // Two lines for each episode: one when saving fails and one when it works again.
  EXPECT_EQ(log.lines.size(), 4u);
  store.reset();
  EXPECT_EQ(RawQuery(path, "SELECT value FROM saved_values WHERE key = 'cash'"), std::vector<std::string>{"160"});
}

TEST_F(SqliteSavedValuesTest, ValuesNeverSavedAreNamedWhenTheStoreCloses) {
  LogCapture log;
  auto store = Open({.presizeLogPages = 0});
  ASSERT_TRUE(store->SetInt("cash", 100));
  GrowTheLog(*store);
  // Not in a block of its own, because the cap has to stay in force while the store closes and
  // makes its last attempt.
  FileSizeCap full(fs::file_size(path.string() + "-wal"));
  EXPECT_FALSE(store->SetInt("cash", 120));
  store.reset();
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_NE(log.lines[1].text.find("1 value of this session could not be saved"), std::string::npos)
      << log.lines[1].text;
  // The cap must go before the store is opened again, as opening needs to write too. The file then
  // gives 100, the last value it accepted.
  full.Lift();
  EXPECT_EQ(Open()->GetInt("cash", 0), 100);
}

// Another program holding the file: the start waits a moment, then runs on memory and
// leaves the file as it was.
TEST_F(SqliteSavedValuesTest, AFileAnotherProgramHoldsIsWaitedForBrieflyAndNotTouched) {
  {
    auto store = Open();
    store->SetInt("cash", 777);
  }
  struct Lock {
    const char* what;
    const char* sql;
  };
  // The first lock keeps out readers as well as writers. The second, in a file with a write-ahead
  // log, stops only other writers. Opening must give up in the same way for both.
  const std::vector<Lock> locks = {
      {"exclusive", "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE saved_values SET value = value"},
      {"a write under way", "BEGIN IMMEDIATE; UPDATE saved_values SET value = value"},
  };
  for (const Lock& lock : locks) {
    SCOPED_TRACE(lock.what);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, lock.sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(holder);
    // Read once the holder has its lock and its pending write, so any difference found later can
    // only come from opening and using the store.
    const std::string mainBefore = ReadBytes(path);
    const std::string walBefore = ReadBytes(path.string() + "-wal");

    LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    auto store = Open();
    const auto waited = std::chrono::steady_clock::now() - start;
    // The time is printed and not checked, as it varies with the load on the machine; the test
    // relies on the wait named in the message.
    std::cout << "  opening waited " << std::chrono::duration<double, std::milli>(waited).count() << " ms\n";
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, LogLevel::Error);
    EXPECT_NE(log.lines[0].text.find("database is locked (another program holds it; waited 200 ms)"), std::string::npos)
        << log.lines[0].text;
    EXPECT_NE(log.lines[0].text.find("progress will not be saved"), std::string::npos) << log.lines[0].text;
    // The file holds 777, so the default shows that the session runs on an empty memory store.
    EXPECT_EQ(store->GetInt("cash", 100), 100);
    EXPECT_FALSE(store->SetInt("cash", 5));  // kept in memory only
    EXPECT_FALSE(store->CanSave());
    EXPECT_EQ(store->GetInt("cash", 100), 5);
    store.reset();
    EXPECT_EQ(ReadBytes(path), mainBefore);
    EXPECT_EQ(ReadBytes(path.string() + "-wal"), walBefore);
    EXPECT_TRUE(FilesStartingWith(dir.path, "save.db.").empty());
    // Lets go of the lock so that the next case can take its own, and undoes the holder's update.
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
  }
  EXPECT_EQ(Open()->GetInt("cash", 0), 777);
}

// ---------------------------------------------------------------------------------------
// Where the save file lives.

// Sets (or, with nullopt, unsets) an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* variable, std::optional<std::string> value) : name(variable) {
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    if (const char* old = std::getenv(name)) previous = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  // Puts the old value back, or removes the variable if it was not set before, so later tests in
  // this process see the environment unchanged.
  ~ScopedEnv() {
    if (previous) {
      setenv(name, previous->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  // A copy would restore the variable a second time, possibly after someone else had set it.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; the callers pass string
  // literals.
  const char* name;
  std::optional<std::string> previous;
};

TEST(SqliteSavedValuesDefaultPath, FollowsXdgDataHomeThenHome) {
  struct Case {
    std::optional<std::string> dataHome;
    std::string expected;
  };
  // A relative XDG_DATA_HOME is ignored, as is an unset one, and the path then falls back to
  // .local/share under HOME.
  const std::vector<Case> cases = {
      {"/data/home", "/data/home/popwave/save.db"},
      {std::nullopt, "/home/player/.local/share/popwave/save.db"},
      {"", "/home/player/.local/share/popwave/save.db"},
      {"relative/dir", "/home/player/.local/share/popwave/save.db"},
  };
  ScopedEnv home("HOME", "/home/player");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataHome.value_or("(unset)"));
    // Ends with each round of the loop, so every case starts from the variable's original state.
    ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
    EXPECT_EQ(SqliteSavedValues::DefaultPath(), c.expected);
  }
}

// ---------------------------------------------------------------------------------------
// The current store.

TEST(SavedValuesCurrent, InstallSwapsTheCurrentStoreAndNeverLeavesNone) {
  auto mine = std::make_unique<MemorySavedValues>();
  // Moving the unique_ptr hands over ownership but not the object's address, so this pointer can
  // still identify the store after Install.
  SavedValues* installed = mine.get();
  auto previous = SavedValues::Install(std::move(mine));
  // A store was already in place before the test installed one, so callers of Current() need no
  // check for null.
  ASSERT_NE(previous, nullptr);
  EXPECT_EQ(&SavedValues::Current(), installed);
  SavedValues::Current().SetInt("cash", 7);
  EXPECT_EQ(installed->GetInt("cash", 0), 7);

  // Returns ownership of the test's store, which keeps the raw pointer valid for the comparison
  // below.
  auto back = SavedValues::Install(nullptr);
  EXPECT_EQ(back.get(), installed);
  EXPECT_EQ(SavedValues::Current().GetInt("cash", 100), 100);  // a fresh in-memory stand-in
  SavedValues::Current().SetInt("cash", 8);
  EXPECT_EQ(SavedValues::Current().GetInt("cash", 100), 8);

  // Puts back the store found at the start, since the current store is shared by the whole process
  // and other tests may use it.
  SavedValues::Install(std::move(previous));
}

}  // namespace
