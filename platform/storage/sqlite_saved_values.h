#pragma once
// The save file: SavedValues kept in one SQLite table, each write durable against a crash
// of the game when it returns. The application opens one at start and installs it as the
// current store; checkpoints run on a background thread, never on the caller's, and a
// write that comes while one restarts the log is held back in "<path>-held" rather than
// wait (see HeldWritesFile), so no write waits for a checkpoint.
//
// Reads never touch the file: the store reads every value once when it opens and serves
// reads from memory, with this session's writes over them. It is the file's only writer
// while the game runs, so what it answers is what the file holds, or will hold once the
// writes it keeps in memory are saved.
//
// A write the file does not take (a full disk, a file gone read-only, a lock another
// program holds) returns false; the value stays in memory, so the rest of the session
// reads it, and is saved again with a later write (at most once a second) and at each
// Checkpoint, until the file takes it. One error line in the log starts such an episode
// and one info line ends it. CanSave is false meanwhile.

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
  // and never deletes a byte of a save: a file that is not a readable store (damaged, of
  // another shape, holding triggers, views or other tables, or a -wal beside a missing or
  // empty main file) is moved aside with its companions, and a fresh store starts at path
  // with every value that could still be read from it (read by SQLite, and page by page
  // where SQLite cannot); one warning names both paths and says how many values it kept.
  // Values of another type than a 32-bit integer read as defaults, with one warning. A
  // -held file that is not this store's (left beside another save, or holding records the
  // store cannot have written) is moved aside with one warning and never read.
  //
  // Where the file can be read but nothing can be written (a read-only file or folder, an
  // immutable file, a full disk), the store plays on the values the file holds, keeps the
  // session's writes in memory and tries the file again as after a failed write; one error
  // says so. Where the file cannot be read either (a directory, no permission, a lock
  // another program holds for more than kLockWaitAtOpen), the store starts empty in memory
  // and never writes the file, with one error; the file is not touched.
  static std::unique_ptr<SavedValues> Open(const std::string& path, SqliteSavedValuesOptions options = {});

  // Stops the checkpointer and closes the file, which folds the log into it.
  ~SqliteSavedValues() override;

  int32_t GetInt(std::string_view key, int32_t defaultValue) const override;
  // False when the file did not take the write; see the class comment.
  bool SetInt(std::string_view key, int32_t value) override;
  bool DeleteAll() override;
  // A full checkpoint on the caller's thread that restarts the log from its start: a few
  // milliseconds, for scene loads. Saves values kept in memory first, when writes failed,
  // and tries a file that could not be written at start again.
  void Checkpoint() override;
  bool CanSave() const override;

 private:
  struct Impl;
  explicit SqliteSavedValues(std::unique_ptr<Impl> opened);

  std::unique_ptr<Impl> impl;
};
