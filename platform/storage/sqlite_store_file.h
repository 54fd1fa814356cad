#pragma once
// Opening the save file as our store: checks, without writing a byte, that an existing
// file is a healthy SQLite database holding our one table and nothing else, then sets up
// its journal, creates the table if the file is new and gives the store its id. Every
// connection made here runs no trigger and no view, whatever the file holds. Used only by
// SqliteSavedValues.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct sqlite3;

// How long opening waits for a file that another program holds locked before giving up
// on it, and how long a write waits for a lock once the store is open.
inline constexpr std::chrono::milliseconds kLockWaitAtOpen{200};
inline constexpr std::chrono::milliseconds kLockWaitWhileOpen{100};

enum class StoreFileProblem {
  None,
  NotOurStore,   // not a database, a corrupt one, or one of another shape: salvage it and move it aside
  IndexDamaged,  // our store whose table reads whole but whose index no longer matches it
  Locked,        // another program holds the file
  CannotWrite,   // readable, perhaps, but nothing can be written there now (read-only, full)
  Unusable,      // cannot be opened here at all
};

struct StoreFileOpening {
  sqlite3* connection = nullptr;  // the caller's to close, when problem is None
  StoreFileProblem problem = StoreFileProblem::None;
  std::string reason;    // what is wrong, for the log: SQLite's words folded in, one line
  uint32_t storeId = 0;  // the store's own random id, never 0 once open
};

// The name of our one table.
inline constexpr const char* kSavedValuesTable = "saved_values";

// lockWait: how long to wait for another program's lock before reporting Locked.
StoreFileOpening OpenStoreFile(const std::string& path, std::chrono::milliseconds lockWait = kLockWaitAtOpen);
// A second connection to a store that OpenStoreFile has set up, for its checkpointer.
StoreFileOpening OpenCheckpointConnection(const std::string& path);
// Turns off what could run code of the file's (triggers, views) and what could change its
// schema, on any connection to a save file or a copy of one.
void RunNothingFromTheFile(sqlite3* connection);

// Every 32-bit integer value of the store's table, by key.
std::map<std::string, int32_t, std::less<>> ReadStoredValues(sqlite3* store);
// Writes values into the store's table in one transaction, each over what the key held.
// Returns why it could not, or empty.
std::string WriteValues(sqlite3* store, const std::vector<std::pair<std::string, int32_t>>& values);
// Copies every page of the log into the main file and, when that left nothing behind,
// restarts the log from its start with one small write (the user_version, rewritten as it
// is). SQLite syncs a restarted log's header with its first frame; this way that sync
// happens here and not in the game's next write. Call only while no other write of ours
// can start. SQLITE_OK, also when another program's lock or a reader still in the log
// leaves the log as it is; else the error.
int CheckpointAndRestartLog(sqlite3* connection);
// The store's user_version, or 0 when it cannot be read.
int32_t ReadUserVersion(sqlite3* connection);
// SQLite's last message on connection as one line.
std::string SqliteMessage(sqlite3* connection);
