#pragma once
// The save file: SavedValues kept in one SQLite table, each write durable against a crash
// of the game when it returns. The application opens one at start and installs it as the
// current store; checkpoints run on a background thread, never on the caller's, and a
// write that comes while one restarts the log is held back in "<path>-held" rather than
// wait (see HeldWritesFile), so no write waits for a checkpoint.
//
// A write the file does not take (a full disk, a file gone read-only, a lock another
// program holds) returns false; the value stays in memory, so the rest of the session
// reads it, and is saved again with a later write (at most once a second) and at each
// Checkpoint, until the file takes it. One error line in the log starts such an episode
// and one info line ends it.

#include <chrono>
#include <memory>
#include <string>

#include "platform/saved_values.h"

// When the store folds its write-ahead log back into the main file.
struct SqliteSavedValuesOptions {
  // The background thread checkpoints and restarts the log once it holds this many pages
  // (4 KiB each). Writes go on into the log while it syncs the bulk of them: in a burst
  // of writes without gaps the log reached about 1.5 times this length.
  int checkpointAfterPages = 500;
  // The log file is made this long (in pages, with zeros) when the store opens: well past
  // checkpointAfterPages, so that writes do not grow it while checkpoints sync (growing a
  // file then waits for the file system's journal). 0: left as SQLite makes it.
  int presizeLogPages = 1256;
  // While writes fail, a later write tries to save the values kept in memory at most this
  // often (a full disk answers at once, a lock only after kLockWaitWhileOpen).
  std::chrono::milliseconds retryFailedWritesEvery{1000};
};

class SqliteSavedValues final : public SavedValues {
 public:
  // $XDG_DATA_HOME/popwave/save.db, or $HOME/.local/share/popwave/save.db when
  // XDG_DATA_HOME is unset, empty or relative.
  static std::string DefaultPath();
  // The store in the file at path, creating missing directories and the file. Never fails
  // and never deletes a byte of a save: a file that is not a readable store is moved aside
  // (one warning in the log naming both paths) and a fresh store starts at path. Moved
  // aside too, with the values that can still be read copied into the fresh store: a -wal
  // beside a missing or empty main file, and a store whose index no longer matches its
  // table. Values of another type than a 32-bit integer read as defaults, with one warning.
  // When no store can be written at path (a directory, no permission, a lock another
  // program holds for more than kLockWaitAtOpen), one error in the log says so and an
  // in-memory store is returned so the game still runs; the file is not touched.
  static std::unique_ptr<SavedValues> Open(const std::string& path, SqliteSavedValuesOptions options = {});

  // Stops the checkpointer and closes the file, which folds the log into it.
  ~SqliteSavedValues() override;

  int32_t GetInt(std::string_view key, int32_t defaultValue) const override;
  // False when the file did not take the write; see the class comment.
  bool SetInt(std::string_view key, int32_t value) override;
  bool DeleteAll() override;
  // A full checkpoint on the caller's thread that restarts the log from its start: a few
  // milliseconds, for scene loads. Saves values kept in memory first, when writes failed.
  void Checkpoint() override;

 private:
  struct Impl;
  explicit SqliteSavedValues(std::unique_ptr<Impl> opened);

  std::unique_ptr<Impl> impl;
};
