#pragma once
// The save file: SavedValues kept in one SQLite table, each write durable against a crash
// of the game when it returns. The application opens one at start and installs it as the
// current store; checkpoints run on a background thread, never on the caller's.

#include <memory>
#include <string>

#include "platform/saved_values.h"

// When the store folds its write-ahead log back into the main file.
struct SqliteSavedValuesOptions {
  // The background thread runs a passive checkpoint, which never blocks a write, once the
  // log holds this many pages (4 KiB each).
  int checkpointAfterPages = 1000;
  // Past this many pages (writes so dense that passive checkpoints never catch up, which
  // play does not produce) one checkpoint holds writes off to restart the log, so the log
  // stays bounded.
  int restartAfterPages = 16384;
};

class SqliteSavedValues final : public SavedValues {
 public:
  // $XDG_DATA_HOME/popwave/save.db, or $HOME/.local/share/popwave/save.db when
  // XDG_DATA_HOME is unset, empty or relative.
  static std::string DefaultPath();
  // The store in the file at path, creating missing directories and the file. Never fails:
  // a file that is not a readable store is moved aside (one warning in the log naming both
  // paths) and a fresh store starts at path; when no store can be written there, one error
  // in the log says so and an in-memory store is returned so the game still runs.
  static std::unique_ptr<SavedValues> Open(const std::string& path, SqliteSavedValuesOptions options = {});

  // Stops the checkpointer and closes the file, which folds the log into it.
  ~SqliteSavedValues() override;

  int32_t GetInt(std::string_view key, int32_t defaultValue) const override;
  void SetInt(std::string_view key, int32_t value) override;
  void DeleteAll() override;
  // A full checkpoint on the caller's thread that also empties the log file: a few
  // milliseconds, for scene loads.
  void Checkpoint() override;

 private:
  struct Impl;
  explicit SqliteSavedValues(std::unique_ptr<Impl> opened);

  std::unique_ptr<Impl> impl;
};
