// Writes held back in the -held file, folded in by the next start, without leaving it to a
// kill to land at the right moment: another process holds a read open on the save, so the
// store cannot restart its log; once the log is full its writes are held; then the
// session ends as a crash does. The next start takes every held write in, once.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/storage/held_writes_file.h"
#include "platform/storage/sqlite_saved_values.h"
#include "tests/support/file_faults.h"
#include "tests/support/store_files.h"

namespace {

namespace fs = std::filesystem;
using namespace store_files;

constexpr SqliteSavedValuesOptions kSmallLog{.checkpointAfterPages = 4, .presizeLogPages = 16};

// A connection with a read open on the save, begun while the log holds frames (a read
// begun on an empty log would not keep the log from restarting).
class PinnedReader {
 public:
  explicit PinnedReader(const fs::path& save) {
    sqlite3_open(save.c_str(), &db_);
    Exec("PRAGMA wal_autocheckpoint = 0; INSERT INTO saved_values VALUES ('reader', 1) "
         "ON CONFLICT (key) DO UPDATE SET value = value + 1; BEGIN; SELECT count(*) FROM saved_values;");
  }
  ~PinnedReader() {
    Exec("COMMIT");
    sqlite3_close(db_);
  }
  PinnedReader(const PinnedReader&) = delete;
  PinnedReader& operator=(const PinnedReader&) = delete;

 private:
  void Exec(const char* sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
  }
  sqlite3* db_ = nullptr;
};

// A session that writes values and then crashes, its store never closed.
void CrashAfterWriting(const fs::path& save, const std::map<std::string, int32_t>& values, int rounds) {
  ASSERT_TRUE(file_faults::InAProcessThatCrashesAfter([&] {
    SavedValues* store = SqliteSavedValues::Open(save.string(), kSmallLog).release();
    bool acknowledged = true;
    for (int round = 0; round < rounds; ++round) {
      for (const auto& [key, value] : values) acknowledged = store->SetInt(key, value - (rounds - 1 - round)) && acknowledged;
    }
    return acknowledged;
  }));
}

std::vector<HeldWritesFile::Record> HeldRecords(const fs::path& save) {
  const auto storeId = static_cast<uint32_t>(std::stoll(RawQuery(save, "PRAGMA application_id").at(0)));
  HeldWritesFile::Opening held = HeldWritesFile::Open(save.string() + "-held", storeId);
  EXPECT_NE(held.file, nullptr) << held.error << held.foreign;
  return held.file ? held.file->ReadAll() : std::vector<HeldWritesFile::Record>{};
}

TEST(HeldWritesFold, WritesHeldBackBeforeACrashAreTakenInOnceByTheNextStart) {
  TempDir dir;
  const fs::path save = dir.path / "save.db";
  SqliteSavedValues::Open(save.string()).reset();
  LogCapture log;

  std::map<std::string, int32_t> last;
  for (int i = 0; i < 12; ++i) last["key" + std::to_string(i)] = 1000 + i;
  {
    PinnedReader reader(save);
    CrashAfterWriting(save, last, 30);  // 360 writes: the 16-page log fills, the rest are held
  }
  const std::vector<HeldWritesFile::Record> held = HeldRecords(save);
  ASSERT_GT(held.size(), 100u) << "the writes were not held back";
  EXPECT_EQ(held.back().value, last.rbegin()->second) << "the last write of all is a held one";

  auto store = SqliteSavedValues::Open(save.string(), kSmallLog);
  for (const auto& [key, value] : last) EXPECT_EQ(store->GetInt(key, -1), value) << key;
  store.reset();
  EXPECT_FALSE(fs::exists(save.string() + "-held")) << "closing leaves nothing to take in";
  for (const auto& [key, value] : last) {
    EXPECT_EQ(RawQuery(save, "SELECT value FROM saved_values WHERE key = '" + key + "'"),
              std::vector<std::string>{std::to_string(value)});
  }

  // Once only: a held record never wins over a later write. A session holds writes again,
  // crashes; the start after takes them in; a write after that start, then another crash
  // before anything is folded, still reads as the last write.
  {
    PinnedReader reader(save);
    CrashAfterWriting(save, {{"key0", 2000}, {"key1", 2001}}, 200);
  }
  ASSERT_FALSE(HeldRecords(save).empty());
  ASSERT_TRUE(file_faults::InAProcessThatCrashesAfter([&] {
    SavedValues* next = SqliteSavedValues::Open(save.string(), kSmallLog).release();
    return next->GetInt("key0", -1) == 2000 && next->SetInt("key0", 3000);
  }));
  store = SqliteSavedValues::Open(save.string(), kSmallLog);
  EXPECT_EQ(store->GetInt("key0", -1), 3000);
  EXPECT_EQ(store->GetInt("key1", -1), 2001);
  EXPECT_EQ(store->GetInt("key5", -1), 1005);
  store.reset();
  EXPECT_TRUE(log.lines.empty()) << log.lines.front().text;
  EXPECT_EQ(RawQuery(save, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

}  // namespace
