#pragma once
// Opening the save file as our store: checks, without writing a byte, that an existing
// file is a healthy SQLite database holding our one table, then sets up its journal and
// creates the table if the file is new. Used only by SqliteSavedValues.

#include <string>

struct sqlite3;

enum class StoreFileProblem {
  None,
  NotOurStore,  // not a database, a corrupt one, or one with another shape: move it aside
  Unusable,     // cannot be opened or written here (permissions, a directory, locked)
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
