#pragma once
// Moving a save file that is not a readable store out of the way, under a name that no
// file holds yet, together with its -wal, -shm and -held companions. Used by SqliteSavedValues
// before it starts a fresh store at the original path.

#include <string>
#include <string_view>

// The first of "<path>.corrupt-<stamp>", "<path>.corrupt-<stamp>-2", "-3", ... for which
// neither that name nor its companions' names exist. Empty if all are taken.
std::string FreeAsidePath(const std::string& path, std::string_view stamp);

struct SaveFileAside {
  bool moved = false;     // the file and all its companions are gone from path
  std::string asidePath;  // where the file went (set once the file itself moved)
  std::string error;      // why it did not move, when moved is false
};

// Renames path, then its companions, each when present, to a free aside name
// stamped with the local time (yyyymmdd-hhmmss). Never replaces an existing file.
SaveFileAside MoveSaveFileAside(const std::string& path);

// Renames one file to the first free "<file>.<tag>-<stamp>", "-2", ..., never replacing
// a file. The new name, or empty with error set.
std::string MoveFileAside(const std::string& file, std::string_view tag, std::string& error);
