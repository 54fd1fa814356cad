#include "platform/storage/sqlite_store_file.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/log.h"

namespace {

// Durability of these settings (WAL, synchronous=NORMAL): a commit is written to the
// log file, not synced. A crash of the game loses nothing, since the commit (or the
// held-back write, during a checkpoint) is in the operating system's cache when SetInt
// returns. A power cut or a crash of the operating system can lose the writes made since
// the last checkpoint that the system had not yet written back by itself (on Linux's
// defaults, up to the last 30 seconds or so), never more, and never the file itself: log
// frames are checksummed, so a torn tail is dropped and the store opens at an earlier
// consistent state. Each checkpoint syncs the log, then the main file. Syncing every
// commit instead (synchronous=FULL) measured a median write of about 210 us with stalls
// of several ms on the development machine's disk, against about 20 us with these
// settings, and writes happen during play.
//
// The log file is never cut back while the store is open (no journal_size_limit): cutting
// happens on the writer's thread and costs up to a millisecond and a half here. The file
// is reused from its start after each checkpoint, so it stays at the size the store gives
// it when it opens; closing removes it.
constexpr const char* kConfigureJournal[] = {
    "PRAGMA synchronous = NORMAL",
};
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS saved_values (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)";
// SQLite's own busy timeout sleeps in steps of up to 100 ms. The store's two connections
// only ever wait for each other for moments (a commit, a checkpoint restarting the log),
// so they poll finely, up to a limit: another program may hold the file for good.
constexpr auto kBusyPoll = std::chrono::microseconds(50);

struct BusyWait {
  std::chrono::milliseconds limit;
};
BusyWait runningWait{kLockWaitWhileOpen};

int WaitBriefly(void* wait, int attemptsSoFar) {
  // Each connection is used by one thread at a time, and a wait ends before the next begins.
  thread_local std::chrono::steady_clock::time_point start;
  const auto now = std::chrono::steady_clock::now();
  if (attemptsSoFar == 0) start = now;
  if (now - start >= static_cast<const BusyWait*>(wait)->limit) return 0;
  std::this_thread::sleep_for(kBusyPoll);
  return 1;
}

struct Problem {
  StoreFileProblem kind;
  std::string reason;
};

StoreFileProblem KindOfError(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return StoreFileProblem::NotOurStore;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return StoreFileProblem::Locked;
    // The disk or the folder, not the file: it may take writes again later.
    case SQLITE_READONLY:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM: return StoreFileProblem::CannotWrite;
    default: return StoreFileProblem::Unusable;
  }
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text ? reinterpret_cast<const char*>(text) : "";
}

// Runs sql, calling onRow for each row. Returns a problem when SQLite reports an error.
std::optional<Problem> Query(sqlite3* connection, const char* sql, const std::string& doing,
                             const std::function<void(sqlite3_stmt*)>& onRow = {}) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
    if (onRow) onRow(statement);
    rc = SQLITE_OK;
  }
  sqlite3_finalize(statement);
  if (rc == SQLITE_DONE || rc == SQLITE_OK) return std::nullopt;
  std::string reason = doing + ": " + SqliteMessage(connection);
  if (KindOfError(rc) == StoreFileProblem::Locked) {
    reason += " (another program holds it; waited " + std::to_string(kLockWaitAtOpen.count()) + " ms)";
  }
  return Problem{KindOfError(rc), reason};
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string joined;
  for (const auto& part : parts) joined += (joined.empty() ? "" : ", ") + part;
  return joined;
}

struct Column {
  std::string name;
  std::string type;
  bool primaryKey;
};

bool IsExpected(const Column& column, size_t index) {
  if (index == 0) return column.name == "key" && sqlite3_stricmp(column.type.c_str(), "TEXT") == 0 && column.primaryKey;
  if (index == 1) return column.name == "value" && sqlite3_stricmp(column.type.c_str(), "INTEGER") == 0 && !column.primaryKey;
  return false;
}

// Our table must have exactly (key TEXT PRIMARY KEY, value INTEGER).
std::optional<Problem> CheckColumns(sqlite3* connection, const std::string& schema) {
  std::vector<Column> columns;
  const std::string sql = "SELECT name, type, pk FROM pragma_table_info('saved_values', '" + schema + "')";
  auto problem = Query(connection, sql.c_str(),
                       "cannot read its table's columns", [&](sqlite3_stmt* row) {
                         columns.push_back({ColumnText(row, 0), ColumnText(row, 1), sqlite3_column_int(row, 2) != 0});
                       });
  if (problem) return problem;
  bool shapeOk = columns.size() == 2;
  std::vector<std::string> described;
  for (size_t i = 0; i < columns.size(); ++i) {
    shapeOk = shapeOk && IsExpected(columns[i], i);
    described.push_back(columns[i].name + " " + columns[i].type + (columns[i].primaryKey ? " PRIMARY KEY" : ""));
  }
  if (shapeOk) return std::nullopt;
  return Problem{StoreFileProblem::NotOurStore, "its saved_values table has columns (" + Joined(described) +
                                                    "), expected (key TEXT PRIMARY KEY, value INTEGER)"};
}

// True when every line of an integrity check's verdict is about an index: the table itself
// reads whole, and its rows can rebuild the store.
bool OnlyIndexesDamaged(const std::vector<std::string>& verdict) {
  for (const std::string& line : verdict) {
    if (line.find(" index ") == std::string::npos) return false;
  }
  return !verdict.empty();
}

// Reads only: a file that turns out not to be ours is moved aside with its bytes intact.
// The full integrity check, not the quick one: only it compares each index with its table,
// and on a store this small it costs well under a millisecond.
std::optional<Problem> CheckContents(sqlite3* connection, const std::string& schema) {
  std::vector<std::string> objects;
  bool hasTable = false;
  const std::string listing = "SELECT type, name FROM \"" + schema +
                              "\".sqlite_schema WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'";
  auto problem = Query(connection, listing.c_str(), "cannot read it as a database", [&](sqlite3_stmt* row) {
    std::string type = ColumnText(row, 0);
    std::string name = ColumnText(row, 1);
    const bool isTable = type == "table" && sqlite3_stricmp(name.c_str(), kSavedValuesTable) == 0;
    hasTable = hasTable || isTable;
    objects.push_back(type + " " + (isTable ? std::string(kSavedValuesTable) : name));
  });
  if (problem) return problem;
  if (objects.empty()) return std::nullopt;  // an empty database: a new store
  if (!hasTable) {
    return Problem{StoreFileProblem::NotOurStore, "it is a database without a saved_values table (it holds " +
                                                      Joined(objects) + ")"};
  }
  // The store writes its one table and nothing else: a trigger, a view or another table
  // was put there by another program, and could change what the store reads or writes.
  if (objects.size() > 1) {
    std::vector<std::string> others;
    for (const std::string& object : objects) {
      if (object != std::string("table ") + kSavedValuesTable) others.push_back(Log::Shorten(object));
    }
    return Problem{StoreFileProblem::NotOurStore, "it holds more than the store's one table: " + Joined(others)};
  }
  if ((problem = CheckColumns(connection, schema))) return problem;
  std::vector<std::string> verdict;
  const std::string check = "PRAGMA \"" + schema + "\".integrity_check(20)";
  problem = Query(connection, check.c_str(), "cannot check its integrity",
                  [&](sqlite3_stmt* row) { verdict.push_back(ColumnText(row, 0)); });
  if (problem) return problem;
  if (verdict == std::vector<std::string>{"ok"}) return std::nullopt;
  const std::string summary = Log::Shorten(Joined(verdict), 200);
  return Problem{OnlyIndexesDamaged(verdict) ? StoreFileProblem::IndexDamaged : StoreFileProblem::NotOurStore,
                 "it fails SQLite's integrity check: " + summary};
}

uint32_t NewStoreId() {
  std::random_device source;
  std::uniform_int_distribution<uint32_t> id(1, std::numeric_limits<uint32_t>::max());
  return id(source);
}

std::optional<Problem> SetUp(sqlite3* connection, uint32_t& storeId) {
  std::string journalMode;
  auto problem = Query(connection, "PRAGMA journal_mode = WAL", "cannot switch it to write-ahead logging",
                       [&](sqlite3_stmt* row) { journalMode = ColumnText(row, 0); });
  if (problem) return problem;
  if (journalMode != "wal") {
    return Problem{StoreFileProblem::Unusable, "cannot switch it to write-ahead logging (journal mode stays '" +
                                                   journalMode + "')"};
  }
  for (const char* pragma : kConfigureJournal) {
    if ((problem = Query(connection, pragma, std::string("cannot set ") + pragma))) return problem;
  }
  if ((problem = Query(connection, kCreateTable, "cannot create the saved_values table"))) return problem;
  // Reading works beside another program's open write; writing must too, or the game
  // would wait at each save. Taking the write lock once tells.
  if ((problem = Query(connection, "BEGIN IMMEDIATE", "cannot write to it"))) return problem;
  // The id ties the -held file's records to this store: a file left beside another save
  // carries another id. It lives in the header's application id, which only we write.
  int32_t id = 0;
  problem = Query(connection, "PRAGMA application_id", "cannot read its id",
                  [&](sqlite3_stmt* row) { id = sqlite3_column_int(row, 0); });
  if (!problem && id == 0) {
    id = static_cast<int32_t>(NewStoreId());
    problem = Query(connection, ("PRAGMA application_id = " + std::to_string(id)).c_str(), "cannot write to it");
  }
  if (!problem) problem = Query(connection, "COMMIT", "cannot write to it");
  if (problem) {
    sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
    return problem;
  }
  storeId = static_cast<uint32_t>(id);
  return std::nullopt;
}

// Whether this process may write the file and create files beside it: when SQLite opens a
// file read-only where both are allowed, the file itself asks for it.
bool LocationIsWritable(const std::string& path) {
  std::filesystem::path directory = std::filesystem::path(path).parent_path();
  if (directory.empty()) directory = ".";
  return ::access(path.c_str(), W_OK) == 0 && ::access(directory.c_str(), W_OK) == 0;
}

// Which of a file's -wal and -shm companions exist, so that the empty ones SQLite creates
// while reading a file that turns out not to be ours can go again.
class CompanionFiles {
 public:
  explicit CompanionFiles(const std::string& path) : wal(path + "-wal"), shm(path + "-shm") {
    walExisted = Exists(wal);
    shmExisted = Exists(shm);
  }
  // A -wal only when empty: one another program made meanwhile may hold its data. A -shm
  // never holds data; SQLite rebuilds it from the log.
  void RemoveThoseCreatedSince() const {
    std::error_code ignored;
    if (!walExisted) RemoveIfEmpty(wal);
    if (!shmExisted) std::filesystem::remove(shm, ignored);
  }

 private:
  static void RemoveIfEmpty(const std::string& name) {
    std::error_code error;
    if (std::filesystem::is_regular_file(name, error) && std::filesystem::file_size(name, error) == 0 && !error) {
      std::filesystem::remove(name, error);
    }
  }
  static bool Exists(const std::string& name) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(name, ignored));
  }
  std::string wal;
  std::string shm;
  bool walExisted = false;
  bool shmExisted = false;
};

StoreFileOpening Failed(sqlite3* connection, Problem problem) {
  sqlite3_close(connection);
  return {nullptr, problem.kind, std::move(problem.reason)};
}

// The file format versions in the header (bytes 18 and 19), read through the connection's
// own file handle (another descriptor of the file, closed again, would drop this process's
// locks on it). Above 2 SQLite treats the file as read-only or refuses it: our stores are
// version 2, so such a byte is damage. Nothing for a new, empty file.
std::optional<int> NewerFormatAskedFor(sqlite3* connection) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(connection, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods) {
    return std::nullopt;
  }
  unsigned char header[20] = {};
  const int rc = file->pMethods->xRead(file, header, sizeof header, 0);
  if (rc != SQLITE_OK) return std::nullopt;  // shorter than a header: not a database, or new
  if (std::memcmp(header, "SQLite format 3", 16) != 0) return std::nullopt;  // not SQLite's at all
  const int version = std::max(header[18], header[19]);
  if (version > 2) return version;
  return std::nullopt;
}

StoreFileOpening OpenConnection(const std::string& path, int flags, BusyWait* wait) {
  sqlite3* connection = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &connection, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string reason = "cannot open it: " + (connection ? SqliteMessage(connection) : std::string(sqlite3_errstr(rc)));
    return Failed(connection, {KindOfError(rc), reason});
  }
  sqlite3_extended_result_codes(connection, 1);
  RunNothingFromTheFile(connection);
  sqlite3_busy_handler(connection, WaitBriefly, wait);
  if (auto version = NewerFormatAskedFor(connection)) {
    return Failed(connection, {StoreFileProblem::NotOurStore,
                               "its header asks for a newer file format (version " + std::to_string(*version) +
                                   "), so SQLite would only read it"});
  }
  if (sqlite3_db_readonly(connection, "main") == 1) {
    if (LocationIsWritable(path)) {
      return Failed(connection, {StoreFileProblem::NotOurStore,
                                 "SQLite opens it read-only although it may be written: its header asks for it"});
    }
    return Failed(connection, {StoreFileProblem::CannotWrite, "the file is read-only"});
  }
  return {connection, StoreFileProblem::None, {}};
}

}  // namespace

void RunNothingFromTheFile(sqlite3* connection) {
  sqlite3_db_config(connection, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(connection, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  sqlite3_db_config(connection, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(connection, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
}

std::string SqliteMessage(sqlite3* connection) { return Log::Shorten(sqlite3_errmsg(connection), 200); }

StoreFileOpening OpenStoreFile(const std::string& path, std::chrono::milliseconds lockWait) {
  CompanionFiles before(path);
  BusyWait openingWait{lockWait};
  StoreFileOpening opening = OpenConnection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &openingWait);
  if (!opening.connection) return opening;
  // Closing the last connection would fold a -wal lying beside the file into it and delete
  // the log: not until the file has proved to be ours.
  sqlite3_db_config(opening.connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (auto problem = CheckContents(opening.connection, "main")) {
    StoreFileOpening failed = Failed(opening.connection, *problem);
    before.RemoveThoseCreatedSince();
    return failed;
  }
  sqlite3_db_config(opening.connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  if (auto problem = SetUp(opening.connection, opening.storeId)) {
    StoreFileOpening failed = Failed(opening.connection, *problem);
    before.RemoveThoseCreatedSince();
    return failed;
  }
  sqlite3_busy_handler(opening.connection, WaitBriefly, &runningWait);
  return opening;
}

std::map<std::string, int32_t, std::less<>> ReadStoredValues(sqlite3* store) {
  std::map<std::string, int32_t, std::less<>> values;
  Query(store,
        "SELECT key, value FROM saved_values "
        "WHERE typeof(key) = 'text' AND typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647",
        "cannot read it", [&](sqlite3_stmt* row) {
          const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
          const int size = sqlite3_column_bytes(row, 0);
          values.insert_or_assign(std::string(key ? key : "", static_cast<size_t>(size)), sqlite3_column_int(row, 1));
        });
  return values;
}

std::string WriteValues(sqlite3* store, const std::vector<std::pair<std::string, int32_t>>& values) {
  if (auto problem = Query(store, "BEGIN IMMEDIATE", "cannot write the store")) return problem->reason;
  sqlite3_stmt* insert = nullptr;
  int rc = sqlite3_prepare_v2(store,
                              "INSERT INTO saved_values (key, value) VALUES (?1, ?2) "
                              "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                              -1, &insert, nullptr);
  for (size_t i = 0; rc == SQLITE_OK && i < values.size(); ++i) {
    sqlite3_bind_text(insert, 1, values[i].first.data(), static_cast<int>(values[i].first.size()), SQLITE_STATIC);
    sqlite3_bind_int(insert, 2, values[i].second);
    rc = sqlite3_step(insert) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  std::string error;
  if (rc != SQLITE_OK) error = "cannot write the store: " + SqliteMessage(store);
  if (error.empty()) {
    if (auto problem = Query(store, "COMMIT", "cannot write the store")) error = problem->reason;
  }
  if (!error.empty()) sqlite3_exec(store, "ROLLBACK", nullptr, nullptr, nullptr);
  return error;
}

StoreFileOpening OpenCheckpointConnection(const std::string& path) {
  StoreFileOpening opening = OpenConnection(path, SQLITE_OPEN_READWRITE, &runningWait);
  if (!opening.connection) return opening;
  sqlite3_wal_autocheckpoint(opening.connection, 0);
  sqlite3_busy_handler(opening.connection, WaitBriefly, &runningWait);
  // A connection attaches to the log only when it first reads; until then a checkpoint on
  // it does nothing and reports success.
  std::string journalMode;
  auto problem = Query(opening.connection, "PRAGMA journal_mode", "cannot read it",
                       [&](sqlite3_stmt* row) { journalMode = ColumnText(row, 0); });
  if (!problem) problem = Query(opening.connection, "SELECT count(*) FROM sqlite_schema", "cannot read it");
  if (!problem && journalMode != "wal") problem = Problem{StoreFileProblem::Unusable, "it is not in WAL mode"};
  if (problem) return Failed(opening.connection, *problem);
  return opening;
}

int32_t ReadUserVersion(sqlite3* connection) {
  int32_t version = 0;
  Query(connection, "PRAGMA user_version", "cannot read it", [&](sqlite3_stmt* row) { version = sqlite3_column_int(row, 0); });
  return version;
}

int CheckpointAndRestartLog(sqlite3* connection) {
  int logPages = 0;
  int copied = 0;
  int rc = sqlite3_wal_checkpoint_v2(connection, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &copied);
  if (KindOfError(rc) == StoreFileProblem::Locked) return SQLITE_OK;
  if (rc != SQLITE_OK) return rc;
  if (copied < logPages) return SQLITE_OK;  // a read still uses the last pages: next time
  rc = sqlite3_exec(connection, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (KindOfError(rc) == StoreFileProblem::Locked) return SQLITE_OK;
  if (rc != SQLITE_OK) return rc;
  // An integer, not outside text: a pragma takes no bound parameters.
  const std::string rewrite = "PRAGMA user_version = " + std::to_string(ReadUserVersion(connection));
  rc = sqlite3_exec(connection, rewrite.c_str(), nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(connection, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK && !sqlite3_get_autocommit(connection)) sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
  return rc;
}
