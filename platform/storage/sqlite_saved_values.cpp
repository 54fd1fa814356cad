#include "platform/storage/sqlite_saved_values.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include "platform/log.h"
#include "platform/memory_saved_values.h"
#include "platform/storage/save_file_aside.h"
#include "platform/storage/sqlite_store_file.h"
#include "platform/storage/wal_checkpointer.h"

namespace fs = std::filesystem;

struct SqliteSavedValues::Impl {
  std::string path;
  sqlite3* connection = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* set = nullptr;
  sqlite3_stmt* deleteAll = nullptr;
  std::unique_ptr<WalCheckpointer> checkpointer;
  // The last read (or write) failed and was logged; kept apart, so that a read every frame
  // does not end a run of failing writes and log each one.
  bool readsFailing = false;
  bool writesFailing = false;

  ~Impl();
  bool PrepareStatements();
  void StartCheckpointer(const SqliteSavedValuesOptions& options);
  // Logs the first failure of a run; a later success ends the run.
  void Report(int rc, bool& failing, const char* doing, std::string_view key = {});
  void ReportCheckpointerError();
};

namespace {

// SQLite calls this after every commit on the store's connection.
int OnWalCommit(void* checkpointer, sqlite3*, const char*, int walPages) {
  static_cast<WalCheckpointer*>(checkpointer)->OnCommit(walPages);
  return SQLITE_OK;
}

std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
    return found->pw_dir;
  }
  return ".";
}

void BindKey(sqlite3_stmt* statement, std::string_view key) {
  // The key stays alive until the statement is reset, so SQLite need not copy it. A null
  // pointer would bind NULL rather than the empty key.
  const char* text = key.data() ? key.data() : "";
  sqlite3_bind_text(statement, 1, text, static_cast<int>(key.size()), SQLITE_STATIC);
}

bool Prepare(sqlite3* connection, const char* sql, sqlite3_stmt** statement) {
  return sqlite3_prepare_v3(connection, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) == SQLITE_OK;
}

std::unique_ptr<SavedValues> InMemoryInstead(const std::string& path, const std::string& reason) {
  Log::Error("Saved values: cannot keep a save file at '", path, "' (", reason,
             "); using an in-memory store, progress will not be saved");
  return std::make_unique<MemorySavedValues>();
}

}  // namespace

SqliteSavedValues::Impl::~Impl() {
  checkpointer.reset();  // its connection closes first, so ours is the last and folds the log in
  sqlite3_wal_hook(connection, nullptr, nullptr);
  sqlite3_finalize(get);
  sqlite3_finalize(set);
  sqlite3_finalize(deleteAll);
  if (sqlite3_close(connection) != SQLITE_OK) {
    Log::Error("Saved values: cannot close '", path, "' cleanly: ", sqlite3_errmsg(connection));
    sqlite3_close_v2(connection);
  }
}

bool SqliteSavedValues::Impl::PrepareStatements() {
  return Prepare(connection, "SELECT value FROM saved_values WHERE key = ?1", &get) &&
         Prepare(connection,
                 "INSERT INTO saved_values (key, value) VALUES (?1, ?2) "
                 "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                 &set) &&
         Prepare(connection, "DELETE FROM saved_values", &deleteAll);
}

void SqliteSavedValues::Impl::Report(int rc, bool& failing, const char* doing, std::string_view key) {
  if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) {
    failing = false;
    return;
  }
  if (failing) return;
  failing = true;
  Log::Error("Saved values: cannot ", doing, " \"", key, "\" in '", path, "': ", sqlite3_errmsg(connection),
             "; progress may not be saved");
}

void SqliteSavedValues::Impl::ReportCheckpointerError() {
  if (!checkpointer) return;
  if (std::string error = checkpointer->TakeError(); !error.empty()) {
    Log::Warning("Saved values: a background checkpoint of '", path, "' failed: ", error);
  }
}

// Checkpoints leave the writer's thread: SQLite's automatic checkpoint is turned off and
// the checkpointer, on its own connection, hears the log's length after each commit.
void SqliteSavedValues::Impl::StartCheckpointer(const SqliteSavedValuesOptions& options) {
  sqlite3_wal_autocheckpoint(connection, 0);
  StoreFileOpening second = OpenCheckpointConnection(path);
  if (!second.connection) {
    // Without a second connection SQLite's automatic checkpoint keeps the log bounded,
    // at the price of an occasional slow write.
    sqlite3_wal_autocheckpoint(connection, options.checkpointAfterPages);
    Log::Warning("Saved values: no background checkpoints for '", path, "' (", second.reason,
                 "); checkpoints will run during writes");
    return;
  }
  checkpointer =
      std::make_unique<WalCheckpointer>(second.connection, options.checkpointAfterPages, options.restartAfterPages);
  sqlite3_wal_hook(connection, OnWalCommit, checkpointer.get());
}

SqliteSavedValues::SqliteSavedValues(std::unique_ptr<Impl> opened) : impl(std::move(opened)) {}

SqliteSavedValues::~SqliteSavedValues() { impl->ReportCheckpointerError(); }

std::string SqliteSavedValues::DefaultPath() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is invalid and ignored, as the XDG base directory rules say.
  bool useDataHome = dataHome && *dataHome && fs::path(dataHome).is_absolute();
  fs::path base = useDataHome ? fs::path(dataHome) : fs::path(HomeDirectory()) / ".local" / "share";
  return (base / "popwave" / "save.db").string();
}

std::unique_ptr<SavedValues> SqliteSavedValues::Open(const std::string& path, SqliteSavedValuesOptions options) {
  std::error_code error;
  fs::path directory = fs::path(path).parent_path();
  if (!directory.empty()) fs::create_directories(directory, error);
  if (error) return InMemoryInstead(path, "cannot create its directory: " + error.message());
  if (fs::is_directory(path, error)) return InMemoryInstead(path, "it is a directory");

  StoreFileOpening opening = OpenStoreFile(path);
  if (opening.problem == StoreFileProblem::NotOurStore) {
    SaveFileAside aside = MoveSaveFileAside(path);
    if (!aside.moved) return InMemoryInstead(path, "it is not a readable save store (" + opening.reason + ") and " + aside.error);
    Log::Warning("Saved values: '", path, "' is not a readable save store (", opening.reason, "); moved it to '",
                 aside.asidePath, "' and starting from an empty store");
    opening = OpenStoreFile(path);
  }
  if (!opening.connection) return InMemoryInstead(path, opening.reason);

  auto impl = std::make_unique<Impl>();
  impl->path = path;
  impl->connection = opening.connection;
  if (!impl->PrepareStatements()) {
    return InMemoryInstead(path, std::string("cannot prepare its statements: ") + sqlite3_errmsg(impl->connection));
  }
  impl->StartCheckpointer(options);
  return std::unique_ptr<SavedValues>(new SqliteSavedValues(std::move(impl)));
}

int32_t SqliteSavedValues::GetInt(std::string_view key, int32_t defaultValue) const {
  sqlite3_stmt* get = impl->get;
  BindKey(get, key);
  int rc = sqlite3_step(get);
  int32_t value = defaultValue;
  // Only this store writes the file, always a 32-bit integer; anything else reads as absent.
  if (rc == SQLITE_ROW && sqlite3_column_type(get, 0) == SQLITE_INTEGER) {
    sqlite3_int64 stored = sqlite3_column_int64(get, 0);
    if (stored >= std::numeric_limits<int32_t>::min() && stored <= std::numeric_limits<int32_t>::max()) {
      value = static_cast<int32_t>(stored);
    }
  }
  sqlite3_reset(get);  // ends the read transaction, so checkpoints can finish
  impl->Report(rc, impl->readsFailing, "read", key);
  return value;
}

// One statement outside any open transaction: SQLite commits it on its own.
void SqliteSavedValues::SetInt(std::string_view key, int32_t value) {
  sqlite3_stmt* set = impl->set;
  BindKey(set, key);
  sqlite3_bind_int(set, 2, value);
  int rc = sqlite3_step(set);
  sqlite3_reset(set);
  impl->Report(rc, impl->writesFailing, "save", key);
}

void SqliteSavedValues::DeleteAll() {
  int rc = sqlite3_step(impl->deleteAll);
  sqlite3_reset(impl->deleteAll);
  impl->Report(rc, impl->writesFailing, "delete", "every value");
}

void SqliteSavedValues::Checkpoint() {
  int rc = sqlite3_wal_checkpoint_v2(impl->connection, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  // Busy: the background checkpointer is at it already.
  if ((rc & 0xff) != SQLITE_BUSY) impl->Report(rc, impl->writesFailing, "checkpoint", "the log");
  impl->ReportCheckpointerError();
}
