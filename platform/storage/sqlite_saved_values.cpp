#include "platform/storage/sqlite_saved_values.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/log.h"
#include "platform/storage/held_writes_file.h"
#include "platform/storage/save_file_aside.h"
#include "platform/storage/save_file_rescue.h"
#include "platform/storage/sqlite_store_file.h"
#include "platform/storage/store_salvage.h"
#include "platform/storage/wal_checkpointer.h"

namespace fs = std::filesystem;

using ValueMap = std::map<std::string, int32_t, std::less<>>;

struct SqliteSavedValues::Impl {
  std::string path;
  SqliteSavedValuesOptions options;
  // Null while no file takes writes: one that could not be written at start, or none at all.
  sqlite3* connection = nullptr;
  sqlite3_stmt* set = nullptr;
  sqlite3_stmt* deleteAll = nullptr;
  std::unique_ptr<WalCheckpointer> checkpointer;
  // Where writes go while the checkpointer restarts the log; null without a checkpointer.
  std::unique_ptr<HeldWritesFile> heldFile;
  uint32_t storeId = 0;
  // What every read gives: the file's values as the store opened it, with every write of
  // this session over them.
  ValueMap values;
  // This session's writes that the file does not hold yet: those held back while the log
  // restarted (in heldFile too) and those the file did not take (a full disk, a file gone
  // read-only). They are written with the next write, or, while writes fail, with later
  // writes (at most once per retryEvery) and at each checkpoint, until the file takes them.
  ValueMap pending;
  bool pendingDeleteAll = false;  // a DeleteAll among them, to be done before the rest
  bool writesFailing = false;
  // Without a connection: whether a later try may open the file and save into it. Only
  // when the store read the file's values at start (or there was no file): the session's
  // writes are then changes to what the file holds.
  bool reopenable = false;
  bool logPresized = false;
  bool checkpointsFailing = false;
  // The epoch of the held-writes records that the last start took into pending, or 0.
  uint32_t replayedEpoch = 0;
  std::chrono::steady_clock::time_point nextRetry;

  // A store that never writes a file: the file at path could not even be read.
  static std::unique_ptr<Impl> MemoryOnly(const std::string& path, const std::string& reason,
                                          const SqliteSavedValuesOptions& options);
  // A store on a file that can be read but not written now: it plays on the values the
  // file holds and tries the file again later. A damaged file is read as well as it can
  // be, but not tried again: the next start salvages it and moves it aside.
  static std::unique_ptr<Impl> Unwritable(const std::string& path, const std::string& reason,
                                          const SqliteSavedValuesOptions& options, bool damaged);

  ~Impl();
  // Takes a connection that OpenStoreFile set up as the file writes go to.
  bool Attach(StoreFileOpening opening);
  void OpenHeldWrites();
  // Moves a -held file that is not this store's out of the way, with one warning.
  void SetHeldFileAside(const std::string& why);
  void StartCheckpointer();
  void ReportCheckpointerError();
  void ReportValuesOfAnotherType();
  // A write failed: the first of an episode logs one line.
  void StartFailing(const std::string& what);
  bool HasPending() const { return !pending.empty() || pendingDeleteAll; }
  // Keeps a write in heldFile and pending instead of the store; false when it cannot.
  bool Hold(std::string_view key, int32_t value);
  // Writes every pending value in one transaction; true when the file took them. Unless
  // now, at most once per retryEvery while writes fail.
  bool WritePending(bool now, const char* what = "save values");
  bool Write(std::string_view key, int32_t value);
  // Without a connection: tries to open the file and save what is pending (unless now, at
  // most once per retryEvery). True when the file took it all.
  bool TryReopen(bool now);
  // The write gate, held: a checkpoint restarting the log is over and no other starts.
  std::unique_lock<std::mutex> WaitForTheGate();
};

namespace {

constexpr size_t kMaxKeysNamed = 5;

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

void Assign(ValueMap& map, std::string_view key, int32_t value) {
  if (auto found = map.find(key); found != map.end()) {
    found->second = value;
  } else {
    map.emplace(std::string(key), value);
  }
}

std::string Quoted(const std::string& path) { return "'" + Log::ShortenPath(path) + "'"; }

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

}  // namespace

SqliteSavedValues::Impl::~Impl() {
  if (HasPending() && !connection && reopenable) TryReopen(true);
  if (HasPending() && connection) {
    auto gate = WaitForTheGate();
    WritePending(true);
  }
  if (HasPending() && (connection || reopenable)) {
    const size_t count = pending.size() + (pendingDeleteAll ? 1 : 0);
    Log::Error("Saved values: ", CountOfValues(count), " of this session could not be saved to ", Quoted(path),
               heldFile ? " (those held back during a checkpoint are read again at the next start)" : "");
  }
  if (!connection) return;
  checkpointer.reset();  // its connection closes first, so ours is the last and folds the log in
  sqlite3_wal_hook(connection, nullptr, nullptr);
  // Every record in it is in the store now.
  if (heldFile && !HasPending()) {
    heldFile.reset();
    std::error_code ignored;
    fs::remove(path + "-held", ignored);
  }
  sqlite3_finalize(set);
  sqlite3_finalize(deleteAll);
  if (sqlite3_close(connection) != SQLITE_OK) {
    Log::Error("Saved values: cannot close ", Quoted(path), " cleanly: ", SqliteMessage(connection));
    sqlite3_close_v2(connection);
  }
}

bool SqliteSavedValues::Impl::Attach(StoreFileOpening opening) {
  connection = opening.connection;
  storeId = opening.storeId;
  const bool prepared = Prepare(connection,
                                "INSERT INTO saved_values (key, value) VALUES (?1, ?2) "
                                "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                                &set) &&
                        Prepare(connection, "DELETE FROM saved_values", &deleteAll);
  if (!prepared) {
    Log::Error("Saved values: cannot prepare the statements of ", Quoted(path), ": ", SqliteMessage(connection));
    sqlite3_finalize(set);
    sqlite3_finalize(deleteAll);
    set = deleteAll = nullptr;
    sqlite3_close(connection);
    connection = nullptr;
    return false;
  }
#ifndef __EMSCRIPTEN__
  OpenHeldWrites();
#endif
  // The log's header, written and synced now rather than by the game's first write.
  CheckpointAndRestartLog(connection);
  StartCheckpointer();
  return true;
}

void SqliteSavedValues::Impl::StartFailing(const std::string& what) {
  nextRetry = std::chrono::steady_clock::now() + options.retryFailedWritesEvery;
  if (writesFailing) return;
  writesFailing = true;
  Log::Error("Saved values: cannot ", what, " in ", Quoted(path), ": ", SqliteMessage(connection),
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
  Assign(pending, key, value);
  return true;
}

bool SqliteSavedValues::Impl::WritePending(bool now, const char* what) {
  if (!now && std::chrono::steady_clock::now() < nextRetry) return false;
  const bool recordsInEpoch = heldFile && heldFile->RecordsInEpoch() > 0;
  // The store reaching the records' epoch marks them as taken in.
  const uint32_t epoch = recordsInEpoch ? heldFile->Epoch() : replayedEpoch;
  bool ok = sqlite3_exec(connection, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (ok && pendingDeleteAll) {
    ok = Succeeded(sqlite3_step(deleteAll));
    sqlite3_reset(deleteAll);
  }
  for (auto entry = pending.begin(); ok && entry != pending.end(); ++entry) ok = Write(entry->first, entry->second);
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
    Log::Info("Saved values: saving to ", Quoted(path), " works again; the ", CountOfValues(pending.size()),
              " kept in memory are saved");
  }
  writesFailing = false;
  pending.clear();
  pendingDeleteAll = false;
  replayedEpoch = 0;
  if (recordsInEpoch) heldFile->StartEpoch(heldFile->Epoch() + 1);
  return true;
}

bool SqliteSavedValues::Impl::TryReopen(bool now) {
  const auto clock = std::chrono::steady_clock::now();
  if (!reopenable || (!now && clock < nextRetry)) return false;
  nextRetry = clock + options.retryFailedWritesEvery;
  // Never waits for another program's lock here: a write of the game is waiting.
  StoreFileOpening opening = OpenStoreFile(path, std::chrono::milliseconds(0));
  if (!opening.connection) {
    if (opening.problem == StoreFileProblem::NotOurStore || opening.problem == StoreFileProblem::IndexDamaged) {
      reopenable = false;  // moving a file aside is the start's to do, not a write's
    }
    return false;
  }
  if (!Attach(std::move(opening))) return false;
  auto gate = WaitForTheGate();
  return !HasPending() || WritePending(true);
}

void SqliteSavedValues::Impl::SetHeldFileAside(const std::string& why) {
  const std::string held = path + "-held";
  std::string error;
  const std::string aside = MoveFileAside(held, "foreign", error);
  if (aside.empty()) {
    Log::Warning("Saved values: ", Quoted(held), " is not this save's (", why, ") and cannot be moved aside (", error,
                 "); its writes are not taken in, and writes during a checkpoint will wait for it");
    return;
  }
  Log::Warning("Saved values: ", Quoted(held), " is not this save's (", why, "); moved to ", Quoted(aside),
               ", its writes are not taken in");
}

// Writes held back during the last session's final checkpoint, when it ended without
// closing the store, are newer than anything in the store: they are taken in now, unless
// this session wrote the same key since. A fold writes the records' epoch into the store,
// and holds only start after the fold before them, so the one epoch whose records the
// store can lack is the one after the store's: any later one means the file is another
// save's (or was made by hand), and it is set aside.
void SqliteSavedValues::Impl::OpenHeldWrites() {
  const std::string heldPath = path + "-held";
  HeldWritesFile::Opening opening = HeldWritesFile::Open(heldPath, storeId);
  if (!opening.file && !opening.foreign.empty()) {
    SetHeldFileAside(opening.foreign);
    opening = HeldWritesFile::Open(heldPath, storeId);
  }
  if (!opening.file) {
    if (opening.foreign.empty()) Log::Warning("Saved values: ", opening.error, "; writes during a checkpoint will wait for it");
    return;
  }
  heldFile = std::move(opening.file);
  const uint32_t folded = static_cast<uint32_t>(std::max<int32_t>(ReadUserVersion(connection), 0));
  std::vector<HeldWritesFile::Record> records = heldFile->ReadAll();
  const auto later = std::count_if(records.begin(), records.end(),
                                   [&](const HeldWritesFile::Record& r) { return r.epoch > folded + 1; });
  if (later > 0) {
    heldFile.reset();
    SetHeldFileAside(std::to_string(later) + " of its records are of an epoch past the store's " +
                     std::to_string(folded));
    opening = HeldWritesFile::Open(heldPath, storeId);
    if (!opening.file) return;
    heldFile = std::move(opening.file);
    records.clear();
  }
  bool replayed = false;
  const bool sessionDeletedAll = pendingDeleteAll;
  const ValueMap sessionWrites = pending;  // a store that reopens has writes of its own
  for (auto& record : records) {
    if (record.epoch != folded + 1) continue;
    replayed = true;
    if (sessionDeletedAll || sessionWrites.count(record.key)) continue;
    Assign(values, record.key, record.value);
    Assign(pending, record.key, record.value);
  }
  heldFile->StartEpoch(folded + (replayed ? 2 : 1));
  if (replayed) {
    replayedEpoch = folded + 1;
    WritePending(true);
  }
}

void SqliteSavedValues::Impl::ReportCheckpointerError() {
  if (!checkpointer) return;
  if (std::string error = checkpointer->TakeError(); !error.empty()) {
    Log::Warning("Saved values: a background checkpoint of ", Quoted(path), " failed: ", error);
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
      return chars ? Log::Shorten(reinterpret_cast<const char*>(chars), 24) : std::string("null");
    };
    std::string type = text(1);
    named += (named.empty() ? "" : ", ") + std::string("\"") + text(0) + "\" (" +
             (type == "integer" ? "the integer " : type + " ") + (type == "null" ? "" : text(2)) + ")";
  }
  sqlite3_finalize(find);
  if (found == 0) return;
  if (found > kMaxKeysNamed) named += " and more";
  Log::Warning("Saved values: ", Quoted(path), " holds values that are not 32-bit integers: ", named,
               "; each reads as its default and stays in the file until the game saves that key");
}

// Checkpoints leave the writer's thread: SQLite's automatic checkpoint is turned off and
// the checkpointer, on its own connection, hears the log's length after each commit.
void SqliteSavedValues::Impl::StartCheckpointer() {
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
    Log::Warning("Saved values: no background checkpoints for ", Quoted(path), " (", second.reason,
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

std::unique_ptr<SqliteSavedValues::Impl> SqliteSavedValues::Impl::MemoryOnly(
    const std::string& path, const std::string& reason, const SqliteSavedValuesOptions& options) {
  Log::Error("Saved values: cannot keep a save file at ", Quoted(path), " (", reason,
             "); using an in-memory store, progress will not be saved");
  auto impl = std::make_unique<Impl>();
  impl->path = path;
  impl->options = options;
  impl->writesFailing = true;
  return impl;
}

std::unique_ptr<SqliteSavedValues::Impl> SqliteSavedValues::Impl::Unwritable(
    const std::string& path, const std::string& reason, const SqliteSavedValuesOptions& options, bool damaged) {
  auto impl = std::make_unique<Impl>();
  impl->path = path;
  impl->options = options;
  impl->writesFailing = true;
  std::error_code error;
  std::string read = "it does not exist yet";
  bool whole = true;
  if (fs::exists(path, error)) {
    const SalvagedValues salvaged = SalvageValues(path, SalvageAccess::ReadOnly);
    for (const auto& [key, value] : salvaged.values) impl->values.insert_or_assign(key, value);
    whole = salvaged.sqliteSaid.empty();
    read = whole && salvaged.leftOut == 0 ? "playing on the " + CountOfValues(salvaged.values.size()) + " it holds"
                                          : "read from it: " + salvaged.Summary();
  }
  impl->reopenable = whole && !damaged;
  impl->nextRetry = std::chrono::steady_clock::now() + options.retryFailedWritesEvery;
  Log::Error("Saved values: cannot write to ", Quoted(path), " (", reason, "); ", read,
             impl->reopenable ? ", and this session's progress is kept in memory until the file can be written again"
                              : ", and this session's progress is kept in memory only, it will not be saved");
  return impl;
}

std::unique_ptr<SavedValues> SqliteSavedValues::Open(const std::string& path, SqliteSavedValuesOptions options) {
  auto wrap = [](std::unique_ptr<Impl> opened) {
    return std::unique_ptr<SavedValues>(new SqliteSavedValues(std::move(opened)));
  };
  std::error_code error;
  fs::path directory = fs::path(path).parent_path();
  if (!directory.empty()) fs::create_directories(directory, error);
  if (error && !fs::is_directory(directory)) {
    return wrap(Impl::MemoryOnly(path, "cannot create its directory: " + error.message(), options));
  }
  if (fs::is_directory(path, error)) return wrap(Impl::MemoryOnly(path, "it is a directory", options));

  // Nothing the start finds is deleted: a file it cannot use moves aside, and the values
  // that can be read from it go into the fresh store that takes its place.
  std::optional<SaveFileRescue> rescue;
  std::string cannotMove;
  if (IsLogWithoutItsFile(path)) {
    std::string problem = "'" + path + "-wal' holds saved values but '" + path + "' " +
                          (fs::exists(path, error) ? "is empty" : "is missing");
    rescue = RescueSaveFile(path, problem, RescueSource::LogAlone, cannotMove);
    if (!rescue) return wrap(Impl::MemoryOnly(path, cannotMove, options));
  }
  StoreFileOpening opening = OpenStoreFile(path);
  if (!rescue && (opening.problem == StoreFileProblem::NotOurStore || opening.problem == StoreFileProblem::IndexDamaged)) {
    const bool damagedIndex = opening.problem == StoreFileProblem::IndexDamaged;
    std::string problem = Quoted(path) +
                          (damagedIndex ? " has an index that no longer matches its table (" : " is not a readable save store (") +
                          opening.reason + ")";
    rescue = RescueSaveFile(path, problem, RescueSource::File, cannotMove);
    if (!rescue) return wrap(Impl::Unwritable(path, cannotMove, options, true));
    opening = OpenStoreFile(path);
  }
  if (!opening.connection) {
    std::string reason = opening.reason;
    if (rescue) reason += "; before that, " + rescue->problem + ", and the files moved to " + rescue->asideNames;
    if (opening.problem == StoreFileProblem::CannotWrite && !rescue) {
      return wrap(Impl::Unwritable(path, reason, options, false));
    }
    return wrap(Impl::MemoryOnly(path, reason, options));
  }

  auto impl = std::make_unique<Impl>();
  impl->path = path;
  impl->options = options;
  sqlite3* connection = opening.connection;
  if (rescue) {
    if (std::string failed = WriteValues(connection, rescue->salvaged.values); !failed.empty()) {
      rescue->salvaged.values.clear();
      rescue->salvaged.noneBecause = failed;
    }
    Log::Warning(rescue->Line());
  }
  impl->values = ReadStoredValues(connection);
  if (options.presizeLogPages > 0) PresizeLog(path + "-wal", options.presizeLogPages);
  impl->logPresized = true;
  if (!impl->Attach(std::move(opening))) return wrap(Impl::MemoryOnly(path, "its statements do not prepare", options));
  impl->ReportValuesOfAnotherType();
  return wrap(std::move(impl));
}

int32_t SqliteSavedValues::GetInt(std::string_view key, int32_t defaultValue) const {
  auto found = impl->values.find(key);
  return found == impl->values.end() ? defaultValue : found->second;
}

// One statement outside any open transaction: SQLite commits it on its own.
bool SqliteSavedValues::SetInt(std::string_view key, int32_t value) {
  Assign(impl->values, key, value);
  if (!impl->connection) {
    Assign(impl->pending, key, value);
    return impl->TryReopen(false);
  }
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
  if (impl->HasPending() || impl->writesFailing) {
    Assign(impl->pending, key, value);
    return impl->WritePending(!impl->writesFailing);
  }
  if (impl->Write(key, value)) return true;
  Assign(impl->pending, key, value);
  impl->StartFailing("save \"" + Log::Shorten(key) + "\"");
  return false;
}

bool SqliteSavedValues::DeleteAll() {
  impl->values.clear();
  impl->pending.clear();
  impl->pendingDeleteAll = true;
  if (!impl->connection) return impl->TryReopen(false);
  auto gate = impl->WaitForTheGate();
  return impl->WritePending(!impl->writesFailing, "delete every value");
}

void SqliteSavedValues::Checkpoint() {
  if (!impl->connection) {
    if (impl->HasPending()) impl->TryReopen(true);
    if (!impl->connection) return;
  }
  auto gate = impl->WaitForTheGate();
  if (impl->HasPending()) impl->WritePending(true);
  if (!impl->logPresized && impl->options.presizeLogPages > 0) {
    PresizeLog(impl->path + "-wal", impl->options.presizeLogPages);
  }
  impl->logPresized = true;
  // The log keeps its length (no truncation), so later writes do not grow it.
  int rc = CheckpointAndRestartLog(impl->connection);
  if (Succeeded(rc)) {
    impl->checkpointsFailing = false;
  } else if (!impl->checkpointsFailing) {
    impl->checkpointsFailing = true;
    Log::Warning("Saved values: cannot checkpoint ", Quoted(impl->path), ": ", SqliteMessage(impl->connection));
  }
  impl->ReportCheckpointerError();
}

bool SqliteSavedValues::CanSave() const { return impl->connection && !impl->writesFailing; }
