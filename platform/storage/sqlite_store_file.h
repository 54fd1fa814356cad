#pragma once
// Opening the save file as our store: checks, without writing a byte, that an existing
// file is a healthy SQLite database holding our one table, then sets up its journal and
// creates the table if the file is new. Used only by SqliteSavedValues.

#include <chrono>
#include <cstdint>
#include <string>

struct sqlite3;

// How long opening waits for a file that another program holds locked before giving up
// on it, and how long a write waits for a lock once the store is open.
inline constexpr std::chrono::milliseconds kLockWaitAtOpen{200};
inline constexpr std::chrono::milliseconds kLockWaitWhileOpen{100};

enum class StoreFileProblem {
  None,
  NotOurStore,   // not a database, a corrupt one, or one with another shape: move it aside
  IndexDamaged,  // our store whose table reads whole but whose index no longer matches it
  Locked,        // another program holds the file
  Unusable,      // cannot be opened or written here (permissions, a directory)
};

struct StoreFileOpening {
  sqlite3* connection = nullptr;  // the caller's to close, when problem is None
  StoreFileProblem problem = StoreFileProblem::None;
  std::string reason;  // what is wrong, for the log
};

// The name of our one table.
inline constexpr const char* kSavedValuesTable = "saved_values";

StoreFileOpening OpenStoreFile(const std::string& path);
// A second connection to a store that OpenStoreFile has set up, for its checkpointer.
StoreFileOpening OpenCheckpointConnection(const std::string& path);
// Copies every row of the saved_values table in otherFile into store's, reading the table
// past its index, the later of two rows with one key winning, all in one transaction.
// otherFile may have a damaged index, and SQLite may write to it (its -wal and -shm), so it
// must be a scratch copy. Returns why it could not, or empty.
std::string CopyRowsFrom(sqlite3* store, const std::string& otherFile, int& rowsCopied);
// Copies every page of the log into the main file and, when that left nothing behind,
// restarts the log from its start with one small write (the user_version, rewritten as it
// is). SQLite syncs a restarted log's header with its first frame; this way that sync
// happens here and not in the game's next write. Call only while no other write of ours
// can start. SQLITE_OK, also when another program's lock or a reader still in the log
// leaves the log as it is; else the error.
int CheckpointAndRestartLog(sqlite3* connection);
// The store's user_version, or 0 when it cannot be read.
int32_t ReadUserVersion(sqlite3* connection);
