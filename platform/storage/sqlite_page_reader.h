#pragma once
// Reads the rows of one table straight from the bytes of a SQLite database file, without
// SQLite: the last way to salvage a save whose pages SQLite refuses to read (a damaged
// header field, a cell scribbled over). Used only by the salvage of a damaged save.
//
// The table is found in the schema (the tree rooted at page 1) and its tree is walked from
// its root page; a page or a cell that does not read whole is skipped and the walk goes on.
// When the schema cannot be read, or the table's tree is damaged, every other table leaf
// page that no other tree and no free list claims is read too: its rows are "loose", found
// where the tree no longer leads. Only the first two columns of a row are read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct PageRow {
  int64_t rowid = 0;
  std::optional<std::string> key;  // the first column, when it is text
  std::optional<int64_t> value;    // the second column, when it is an integer
  bool loose = false;              // found outside the table's tree
};

struct PageScan {
  bool isDatabase = false;   // the bytes start with SQLite's header and a usable page size
  bool tableFound = false;   // the schema names the table
  bool damaged = false;      // a page or cell of the schema or the table's tree did not read
  std::vector<PageRow> rows; // loose rows first, then the tree's in its order
};

// The rows of table (its name compared without case) in the database file's bytes.
PageScan ReadTableRows(std::string_view fileBytes, std::string_view table);
