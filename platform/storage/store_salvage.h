#pragma once
// Reading what can still be read of a save file that the store cannot use as it is: first
// with SQLite (the table in rowid order, past its index), then, when SQLite stops at a
// damaged page or cannot read the file at all, page by page (sqlite_page_reader.h). Only
// valid values are kept: 32-bit integers under text keys. No trigger or view of the file
// runs. Used by SqliteSavedValues when it moves a file aside, and when it must play on a
// file it cannot write.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

enum class SalvageAccess {
  Scratch,   // a copy of the save that SQLite may write beside; its -wal is folded in first
  ReadOnly,  // the save itself, where nothing can be written: no byte is written
};

struct SalvagedValues {
  std::vector<std::pair<std::string, int32_t>> values;  // each key once, the later row winning
  int leftOut = 0;          // rows read that are not a 32-bit integer under a text key
  bool pageByPage = false;  // SQLite could not read every row: the pages were read directly
  std::string sqliteSaid;   // SQLite's own words, one line, when it could not read every row
  std::string noneBecause;  // why the file holds no values at all (no table, not a database)

  // What was kept and how, as a clause of the log's one line ("kept the 3 values it held").
  std::string Summary() const;
};

SalvagedValues SalvageValues(const std::string& file, SalvageAccess access);

// "1 value", "3 values": a count of values as the log's lines write it.
std::string CountOfValues(size_t count);
