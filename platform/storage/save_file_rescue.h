#pragma once
// What the store's start does with a save file it cannot use as it is: moves it out of the
// way with its companions (save_file_aside.h) and salvages what it held from a scratch
// copy (store_salvage.h), so that the fresh store that takes its place starts with every
// value that could be read. The files moved aside keep their bytes. Used only by
// SqliteSavedValues::Open.

#include <optional>
#include <string>

#include "platform/storage/store_salvage.h"

struct SaveFileRescue {
  std::string problem;     // what was wrong, naming the file
  std::string asideNames;  // where the files went, as the log names them
  SalvagedValues salvaged;

  // The log's one line about it: the problem, where the files went, what was kept.
  std::string Line() const;
};

// A -wal holding data beside a main file that is missing or empty. SQLite, opening the
// main file, would delete such a log, and with it every value it holds.
bool IsLogWithoutItsFile(const std::string& path);

// What a rescue salvages from: the main file with its -wal, or the -wal alone.
enum class RescueSource { File, LogAlone };

// Moves the save at path and its companions aside, then salvages the values they held.
// Nothing, with error set, when the files could not all be moved.
std::optional<SaveFileRescue> RescueSaveFile(const std::string& path, std::string problem, RescueSource source,
                                             std::string& error);
