#include "platform/storage/sqlite_saved_values.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <filesystem>
#include <limits>
#include <system_error>
#include <algorithm>
#include <vector>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/log.h"
#include "platform/memory_saved_values.h"
#include "platform/storage/held_writes_file.h"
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
  // Where writes go while the checkpointer restarts the log; null without a checkpointer.
  std::unique_ptr<HeldWritesFile> heldFile;
  // The last read failed and was logged; a later success ends the run.
  bool readsFailing = false;
  bool checkpointsFailing = false;
  // Values newer than the file, read from here: those held back while the log restarted
  // (in heldFile too) and those the file did not take (a full disk, a file gone
  // read-only). They are written with the next write, or, while writes fail, with later
  // writes (at most once per retryEvery) and at each checkpoint, until the file takes them.
  std::map<std::string, int32_t, std::less<>> held;
  bool heldDeleteAll = false;  // a DeleteAll among them: other keys read as absent
  bool writesFailing = false;
  // The epoch of the held-writes records that the last start took into held, or 0.
  uint32_t replayedEpoch = 0;
  std::chrono::steady_clock::time_point nextRetry;
  std::chrono::milliseconds retryEvery{1000};

  ~Impl();
  bool PrepareStatements();
  void OpenHeldWrites();
  void StartCheckpointer(const SqliteSavedValuesOptions& options);
  void ReportRead(int rc, std::string_view key);
  void ReportCheckpointerError();
  void ReportValuesOfAnotherType();
  // A write failed: the first of an episode logs one line.
  void StartFailing(const std::string& what);
  bool HasHeld() const { return !held.empty() || heldDeleteAll; }
  // Keeps a write in heldFile and held instead of the store; false when it cannot.
  bool Hold(std::string_view key, int32_t value);
  // Writes every held value in one transaction; true when the file took them. Unless
  // now, at most once per retryEvery while writes fail.
  bool WriteHeld(bool now, const char* what = "save values");
  bool Write(std::string_view key, int32_t value);
  // The write gate, held: a checkpoint restarting the log is over and no other starts.
  std::unique_lock<std::mutex> WaitForTheGate();
};

namespace {

constexpr size_t kMaxKeysNamed = 5;
constexpr size_t kMaxShownChars = 24;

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

bool Succeeded(int rc) { return rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW; }

std::string Shown(std::string text) {
  if (text.size() > kMaxShownChars) text = text.substr(0, kMaxShownChars - 3) + "...";
  return text;
}

std::unique_ptr<SavedValues> InMemoryInstead(const std::string& path, const std::string& reason) {
  Log::Error("Saved values: cannot keep a save file at '", path, "' (", reason,
             "); using an in-memory store, progress will not be saved");
  return std::make_unique<MemorySavedValues>();
}

bool IsNonEmptyFile(const std::string& name) {
  std::error_code error;
  return fs::is_regular_file(name, error) && fs::file_size(name, error) > 0 && !error;
}

// A -wal holding data beside a main file that is missing or empty. SQLite, opening the
// main file, would delete such a log, and with it every value it holds.
bool IsLogWithoutItsFile(const std::string& path) {
  return IsNonEmptyFile(path + "-wal") && !IsNonEmptyFile(path);
}

void RemoveScratch(const std::string& scratch) {
  if (scratch.empty()) return;
  std::error_code ignored;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(scratch + suffix, ignored);
}

// A scratch database beside path for salvaging values: the copy that SQLite may write to,
// so that the files moved aside keep their bytes. Empty on failure, with error set.
std::string MakeScratch(const std::string& path, std::string& error) {
  std::string pattern = path + ".salvage-XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) {
    error = std::string("cannot make a scratch copy: ") + std::strerror(errno);
    return {};
  }
  close(fd);
  return pattern;
}

bool CopyInto(const std::string& from, const std::string& to, std::string& error) {
  std::error_code code;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, code);
  if (code) error = "cannot copy '" + from + "': " + code.message();
  return !code;
}

// A log alone: its frames hold the pages last written, the first page among them when the
// store was new or its main file was emptied after them. Beside a main file of one page of
// zeros (an empty one would make SQLite delete the log) SQLite reads every page it can
// from the log and checks the frames' checksums itself.
std::string ScratchFromLog(const std::string& asideBase, const std::string& path, std::string& error) {
  const std::string log = asideBase + "-wal";
  std::ifstream in(log, std::ios::binary);
  unsigned char header[32] = {};
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) {
    error = "its -wal is shorter than a log's header";
    return {};
  }
  uint32_t pageSize = (uint32_t{header[8]} << 24) | (uint32_t{header[9]} << 16) | (uint32_t{header[10]} << 8) | header[11];
  if (pageSize == 1) pageSize = 65536;
  if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) {
    error = "its -wal does not start with a log's header";
    return {};
  }
  std::string scratch = MakeScratch(path, error);
  if (scratch.empty()) return {};
  std::ofstream(scratch, std::ios::binary | std::ios::trunc) << std::string(pageSize, '\0');
  if (!CopyInto(log, scratch + "-wal", error)) {
    RemoveScratch(scratch);
    return {};
  }
  return scratch;
}

std::string ScratchFromFile(const std::string& asideBase, const std::string& path, std::string& error) {
  std::string scratch = MakeScratch(path, error);
  if (scratch.empty()) return {};
  bool copied = CopyInto(asideBase, scratch, error);
  if (copied && IsNonEmptyFile(asideBase + "-wal")) copied = CopyInto(asideBase + "-wal", scratch + "-wal", error);
  if (!copied) {
    RemoveScratch(scratch);
    return {};
  }
  return scratch;
}

// Makes the log file at least pages frames long with zeros past its end, on disk. A write
// that extends the file while a checkpoint syncs it waited 1-4 ms in measurements (the file
// system allocates and journals the new blocks); writes inside written blocks do not. SQLite
// reads a log only up to its first invalid frame, and zeros are none.
void PresizeLog(const std::string& log, int pages) {
  constexpr off_t kFrameBytes = 4096 + 24;
  const off_t wanted = 32 + kFrameBytes * pages;
  int fd = ::open(log.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info {};
  if (fstat(fd, &info) == 0 && info.st_size < wanted) {
    const std::vector<char> zeros(256 * 1024, 0);
    for (off_t at = info.st_size; at < wanted;) {
      const size_t chunk = static_cast<size_t>(std::min<off_t>(wanted - at, static_cast<off_t>(zeros.size())));
      ssize_t written = ::pwrite(fd, zeros.data(), chunk, at);
      if (written <= 0) break;
      at += written;
    }
    // Now, not at the first checkpoint while writes go on: the file system allocates the
    // blocks when it writes them out.
    ::fdatasync(fd);
  }
  ::close(fd);
}

// What the start found and did about a save file it could not use as it was.
struct Rescue {
  std::string problem;    // what was wrong, naming the file
  std::string asidePath;  // where the files went
  std::string asideNames; // as the log line names them
  std::string scratch;    // the copy to salvage rows from, or empty
  std::string salvageError;
};

}  // namespace

SqliteSavedValues::Impl::~Impl() {
  bool allSaved = true;
  if (HasHeld()) {
    auto gate = WaitForTheGate();
    allSaved = WriteHeld(true);
    if (!allSaved) {
      Log::Error("Saved values: ", held.size(), " values of this session could not be saved to '", path, "'",
                 heldFile ? " (those held back during a checkpoint are read again at the next start)" : "");
    }
  }
  checkpointer.reset();  // its connection closes first, so ours is the last and folds the log in
  sqlite3_wal_hook(connection, nullptr, nullptr);
  // Every record in it is in the store now.
  if (heldFile && allSaved) {
    heldFile.reset();
    std::error_code ignored;
    fs::remove(path + "-held", ignored);
  }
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

void SqliteSavedValues::Impl::ReportRead(int rc, std::string_view key) {
  if (Succeeded(rc)) {
    readsFailing = false;
    return;
  }
  if (readsFailing) return;
  readsFailing = true;
  Log::Error("Saved values: cannot read \"", key, "\" in '", path, "': ", sqlite3_errmsg(connection),
             "; it reads as its default");
}

void SqliteSavedValues::Impl::StartFailing(const std::string& what) {
  nextRetry = std::chrono::steady_clock::now() + retryEvery;
  if (writesFailing) return;
  writesFailing = true;
  Log::Error("Saved values: cannot ", what, " in '", path, "': ", sqlite3_errmsg(connection),
             "; this session's values are kept in memory and saved again with later saves and at scene loads "
             "(they are lost if the game ends before saving works again)");
}

bool SqliteSavedValues::Impl::Write(std::string_view key, int32_t value) {
  BindKey(set, key);
  sqlite3_bind_int(set, 2, value);
  int rc = sqlite3_step(set);
  sqlite3_reset(set);
  return Succeeded(rc);
}

std::unique_lock<std::mutex> SqliteSavedValues::Impl::WaitForTheGate() {
  return checkpointer ? std::unique_lock(checkpointer->WriteGate()) : std::unique_lock<std::mutex>();
}

bool SqliteSavedValues::Impl::Hold(std::string_view key, int32_t value) {
  // An epoch goes into the store's 32-bit user_version.
  if (!heldFile || heldFile->Epoch() >= static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) return false;
  if (!heldFile->Append(key, value)) return false;
  held.insert_or_assign(std::string(key), value);
  return true;
}

bool SqliteSavedValues::Impl::WriteHeld(bool now, const char* what) {
  if (!now && std::chrono::steady_clock::now() < nextRetry) return false;
  const bool recordsInEpoch = heldFile && heldFile->RecordsInEpoch() > 0;
  // The store reaching the records' epoch marks them as taken in.
  const uint32_t epoch = recordsInEpoch ? heldFile->Epoch() : replayedEpoch;
  bool ok = sqlite3_exec(connection, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (ok && heldDeleteAll) {
    ok = Succeeded(sqlite3_step(deleteAll));
    sqlite3_reset(deleteAll);
  }
  for (auto entry = held.begin(); ok && entry != held.end(); ++entry) ok = Write(entry->first, entry->second);
  if (ok && epoch > 0) {
    const std::string setEpoch = "PRAGMA user_version = " + std::to_string(epoch);
    ok = sqlite3_exec(connection, setEpoch.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  if (ok) ok = sqlite3_exec(connection, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) {
    if (!sqlite3_get_autocommit(connection)) sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
    StartFailing(what);
    return false;
  }
  if (writesFailing) {
    Log::Info("Saved values: saving to '", path, "' works again; the ", held.size(),
              " values kept in memory are saved");
  }
  writesFailing = false;
  held.clear();
  heldDeleteAll = false;
  replayedEpoch = 0;
  if (recordsInEpoch) heldFile->StartEpoch(heldFile->Epoch() + 1);
  return true;
}

// Writes held back during the last session's final checkpoint, when it ended without
// closing the store, are newer than anything in the store: they are taken in now.
void SqliteSavedValues::Impl::OpenHeldWrites() {
  std::string error;
  heldFile = HeldWritesFile::Open(path + "-held", error);
  if (!heldFile) {
    Log::Warning("Saved values: ", error, "; writes during a checkpoint will wait for it");
    return;
  }
  const uint32_t folded = static_cast<uint32_t>(std::max<int32_t>(ReadUserVersion(connection), 0));
  uint32_t last = folded;
  for (auto& record : heldFile->ReadAll()) {
    if (record.epoch <= folded) continue;
    held.insert_or_assign(std::move(record.key), record.value);
    last = std::max(last, record.epoch);
  }
  heldFile->StartEpoch(last + 1);
  if (last > folded) {
    replayedEpoch = last;
    WriteHeld(true);
  }
}

void SqliteSavedValues::Impl::ReportCheckpointerError() {
  if (!checkpointer) return;
  if (std::string error = checkpointer->TakeError(); !error.empty()) {
    Log::Warning("Saved values: a background checkpoint of '", path, "' failed: ", error);
  }
}

// Only this store writes the file, always a 32-bit integer; a value of another type (put
// there by another program, or an old file) reads as absent. Said once, at the start, and
// left in the file until the game writes that key.
void SqliteSavedValues::Impl::ReportValuesOfAnotherType() {
  sqlite3_stmt* find = nullptr;
  const char* sql =
      "SELECT key, typeof(value), CAST(value AS TEXT) FROM saved_values "
      "WHERE typeof(value) <> 'integer' OR value < -2147483648 OR value > 2147483647 LIMIT ?1";
  if (sqlite3_prepare_v2(connection, sql, -1, &find, nullptr) != SQLITE_OK) return;
  sqlite3_bind_int(find, 1, static_cast<int>(kMaxKeysNamed) + 1);
  std::string named;
  size_t found = 0;
  while (sqlite3_step(find) == SQLITE_ROW) {
    if (++found > kMaxKeysNamed) break;
    auto text = [&](int column) {
      const unsigned char* chars = sqlite3_column_text(find, column);
      return chars ? Shown(reinterpret_cast<const char*>(chars)) : std::string("null");
    };
    std::string type = text(1);
    named += (named.empty() ? "" : ", ") + std::string("\"") + text(0) + "\" (" +
             (type == "integer" ? "the integer " : type + " ") + (type == "null" ? "" : text(2)) + ")";
  }
  sqlite3_finalize(find);
  if (found == 0) return;
  if (found > kMaxKeysNamed) named += " and more";
  Log::Warning("Saved values: '", path, "' holds values that are not 32-bit integers: ", named,
               "; each reads as its default and stays in the file until the game saves that key");
}

// Checkpoints leave the writer's thread: SQLite's automatic checkpoint is turned off and
// the checkpointer, on its own connection, hears the log's length after each commit.
void SqliteSavedValues::Impl::StartCheckpointer(const SqliteSavedValuesOptions& options) {
#ifdef __EMSCRIPTEN__
  // A browser page has no threads: SQLite checkpoints during writes (in memory, quick).
  sqlite3_wal_autocheckpoint(connection, options.checkpointAfterPages);
  return;
#endif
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
  // Full at the length it was given, or, left to grow, at twice the checkpoint's length.
  const int64_t fullAt = options.presizeLogPages > options.checkpointAfterPages
                             ? options.presizeLogPages
                             : std::min<int64_t>(2 * int64_t{options.checkpointAfterPages}, std::numeric_limits<int>::max());
  checkpointer = std::make_unique<WalCheckpointer>(second.connection, path + "-wal", options.checkpointAfterPages,
                                                   static_cast<int>(fullAt));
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

  // Nothing the start finds is deleted: a file it cannot use moves aside, and the values
  // that can be read from it go into the fresh store that takes its place.
  std::optional<Rescue> rescue;
  using ScratchMaker = std::string (*)(const std::string&, const std::string&, std::string&);
  // Empty when the files moved; else why not.
  auto moveAside = [&](std::string problem, ScratchMaker makeScratch) -> std::string {
    SaveFileAside aside = MoveSaveFileAside(path);
    if (!aside.moved) return problem + ", and " + aside.error;
    rescue = Rescue{std::move(problem), aside.asidePath, {}, {}, {}};
    for (const char* suffix : {"", "-wal", "-shm", "-held"}) {
      if (!fs::exists(fs::symlink_status(aside.asidePath + suffix, error))) continue;
      rescue->asideNames += (rescue->asideNames.empty() ? "'" : ", '") + aside.asidePath + suffix + "'";
    }
    if (makeScratch) rescue->scratch = makeScratch(aside.asidePath, path, rescue->salvageError);
    return {};
  };

  if (IsLogWithoutItsFile(path)) {
    std::string problem = "'" + path + "-wal' holds saved values but '" + path + "' " +
                          (fs::exists(path, error) ? "is empty" : "is missing");
    if (std::string failed = moveAside(problem, ScratchFromLog); !failed.empty()) return InMemoryInstead(path, failed);
  }
  StoreFileOpening opening = OpenStoreFile(path);
  if (!rescue && (opening.problem == StoreFileProblem::NotOurStore || opening.problem == StoreFileProblem::IndexDamaged)) {
    const bool damagedIndex = opening.problem == StoreFileProblem::IndexDamaged;
    std::string problem = "'" + path + "' " +
                          (damagedIndex ? "has an index that no longer matches its table (" : "is not a readable save store (") +
                          opening.reason + ")";
    std::string failed = moveAside(problem, damagedIndex ? ScratchFromFile : nullptr);
    if (!failed.empty()) return InMemoryInstead(path, failed);
    opening = OpenStoreFile(path);
  }
  if (!opening.connection) {
    if (!rescue) return InMemoryInstead(path, opening.reason);
    RemoveScratch(rescue->scratch);
    return InMemoryInstead(path, opening.reason + "; before that, " + rescue->problem + ", and the files moved to " +
                                     rescue->asideNames);
  }

  auto impl = std::make_unique<Impl>();
  impl->path = path;
  impl->connection = opening.connection;
  impl->retryEvery = options.retryFailedWritesEvery;
  if (!impl->PrepareStatements()) {
    return InMemoryInstead(path, std::string("cannot prepare its statements: ") + sqlite3_errmsg(impl->connection));
  }
  if (rescue) {
    std::string outcome = " and starting from an empty store";
    if (!rescue->scratch.empty()) {
      int rows = 0;
      rescue->salvageError = CopyRowsFrom(impl->connection, rescue->scratch, rows);
      RemoveScratch(rescue->scratch);
      if (rescue->salvageError.empty()) outcome = " and rebuilt the store from the " + std::to_string(rows) + " values it held";
    }
    if (!rescue->salvageError.empty()) {
      outcome = "; no values could be read from it (" + rescue->salvageError + "), starting from an empty store";
    }
    Log::Warning("Saved values: ", rescue->problem, "; moved to ", rescue->asideNames, outcome);
  }
  impl->ReportValuesOfAnotherType();
  if (options.presizeLogPages > 0) PresizeLog(path + "-wal", options.presizeLogPages);
#ifndef __EMSCRIPTEN__
  impl->OpenHeldWrites();
#endif
  // The log's header, written and synced now rather than by the game's first write.
  CheckpointAndRestartLog(impl->connection);
  impl->StartCheckpointer(options);
  return std::unique_ptr<SavedValues>(new SqliteSavedValues(std::move(impl)));
}

int32_t SqliteSavedValues::GetInt(std::string_view key, int32_t defaultValue) const {
  if (impl->HasHeld()) {
    if (auto found = impl->held.find(key); found != impl->held.end()) return found->second;
    if (impl->heldDeleteAll) return defaultValue;
  }
  sqlite3_stmt* get = impl->get;
  BindKey(get, key);
  int rc = sqlite3_step(get);
  int32_t value = defaultValue;
  if (rc == SQLITE_ROW && sqlite3_column_type(get, 0) == SQLITE_INTEGER) {
    sqlite3_int64 stored = sqlite3_column_int64(get, 0);
    if (stored >= std::numeric_limits<int32_t>::min() && stored <= std::numeric_limits<int32_t>::max()) {
      value = static_cast<int32_t>(stored);
    }
  }
  sqlite3_reset(get);  // ends the read transaction, so checkpoints can finish
  impl->ReportRead(rc, key);
  return value;
}

// One statement outside any open transaction: SQLite commits it on its own.
bool SqliteSavedValues::SetInt(std::string_view key, int32_t value) {
  std::unique_lock<std::mutex> gate;
  if (impl->checkpointer) {
    gate = impl->checkpointer->TryWriteGate();
    // The checkpointer is restarting the log, or the log is full until it does: hold the
    // write back rather than wait.
    if (!gate.owns_lock()) {
      if (!impl->writesFailing) {
        if (impl->Hold(key, value)) return true;
        impl->checkpointer->WaitForRestart(kLockWaitWhileOpen);
      }
      gate = impl->WaitForTheGate();
    }
  }
  if (impl->HasHeld() || impl->writesFailing) {
    impl->held.insert_or_assign(std::string(key), value);
    return impl->WriteHeld(!impl->writesFailing);
  }
  if (impl->Write(key, value)) return true;
  impl->held.insert_or_assign(std::string(key), value);
  impl->StartFailing("save \"" + std::string(key) + "\"");
  return false;
}

bool SqliteSavedValues::DeleteAll() {
  auto gate = impl->WaitForTheGate();
  const bool wasFailing = impl->writesFailing;
  impl->held.clear();
  impl->heldDeleteAll = true;
  return impl->WriteHeld(!wasFailing, "delete every value");
}

void SqliteSavedValues::Checkpoint() {
  auto gate = impl->WaitForTheGate();
  if (impl->HasHeld()) impl->WriteHeld(true);
  // The log keeps its length (no truncation), so later writes do not grow it.
  int rc = CheckpointAndRestartLog(impl->connection);
  if (Succeeded(rc)) {
    impl->checkpointsFailing = false;
  } else if (!impl->checkpointsFailing) {
    impl->checkpointsFailing = true;
    Log::Warning("Saved values: cannot checkpoint '", impl->path, "': ", sqlite3_errmsg(impl->connection));
  }
  impl->ReportCheckpointerError();
}
