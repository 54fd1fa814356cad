#include "platform/storage/store_salvage.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "platform/log.h"
#include "platform/storage/sqlite_page_reader.h"
#include "platform/storage/sqlite_store_file.h"

namespace fs = std::filesystem;

namespace {

// A save is a few kilobytes; a file far larger is not one, and is not read page by page.
constexpr uintmax_t kMaxBytesReadByPage = 64ull << 20;

// One row as read, before it is judged.
struct RawRow {
  std::optional<int64_t> rowid;
  std::optional<std::string> key;
  std::optional<int64_t> value;

  bool Valid() const {
    return key && value && *value >= std::numeric_limits<int32_t>::min() && *value <= std::numeric_limits<int32_t>::max();
  }
};

struct SqlPass {
  std::vector<RawRow> rows;
  bool complete = false;     // every row read, or the file shown to hold none
  std::string failure;       // SQLite's words when it stopped
  std::string noneBecause;   // the file is readable and holds no table of ours
};

std::string UriFor(const std::string& file) {
  std::string uri = "file:";
  const std::string absolute = fs::absolute(file).string();
  for (unsigned char c : absolute) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    }
  }
  return uri + "?immutable=1";
}

bool Readable(sqlite3* connection) {
  return sqlite3_exec(connection, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A connection that reads file. Read-only access tries the file with its log first; where
// SQLite cannot set up the log's index (a folder that cannot be written, a full disk), the
// main file alone, marked as one that nothing changes, so SQLite writes nothing beside it.
sqlite3* OpenForSalvage(const std::string& file, SalvageAccess access, std::string& failure) {
  sqlite3* connection = nullptr;
  const int flags = access == SalvageAccess::Scratch ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
  int rc = sqlite3_open_v2(file.c_str(), &connection, flags, nullptr);
  if (rc == SQLITE_OK) {
    RunNothingFromTheFile(connection);
    if (access == SalvageAccess::Scratch) {
      sqlite3_exec(connection, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
      return connection;
    }
    if (Readable(connection)) return connection;
  }
  failure = connection ? SqliteMessage(connection) : sqlite3_errstr(rc);
  sqlite3_close(connection);
  connection = nullptr;
  if (access == SalvageAccess::Scratch) return nullptr;
  rc = sqlite3_open_v2(UriFor(file).c_str(), &connection, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  if (rc == SQLITE_OK) {
    RunNothingFromTheFile(connection);
    failure.clear();
    return connection;
  }
  sqlite3_close(connection);
  return nullptr;
}

// Runs sql; each row goes to onRow. False, with SQLite's words in failure, on an error.
template <class OnRow>
bool Each(sqlite3* connection, const char* sql, std::string& failure, OnRow&& onRow) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
    onRow(statement);
    rc = SQLITE_OK;
  }
  sqlite3_finalize(statement);
  if (rc == SQLITE_DONE || rc == SQLITE_OK) return true;
  failure = SqliteMessage(connection);
  return false;
}

RawRow RowOf(sqlite3_stmt* row) {
  RawRow raw;
  if (sqlite3_column_type(row, 0) == SQLITE_INTEGER) raw.rowid = sqlite3_column_int64(row, 0);
  if (sqlite3_column_type(row, 1) == SQLITE_TEXT) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
    raw.key = std::string(text, static_cast<size_t>(sqlite3_column_bytes(row, 1)));
  }
  if (sqlite3_column_type(row, 2) == SQLITE_INTEGER) raw.value = sqlite3_column_int64(row, 2);
  return raw;
}

SqlPass ReadWithSqlite(const std::string& file, SalvageAccess access) {
  SqlPass pass;
  sqlite3* connection = OpenForSalvage(file, access, pass.failure);
  if (!connection) return pass;
  int tables = 0;
  bool ok = Each(connection,
                 "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'saved_values' COLLATE NOCASE",
                 pass.failure, [&](sqlite3_stmt* row) { tables = sqlite3_column_int(row, 0); });
  std::set<std::string> columns;
  if (ok && tables > 0) {
    ok = Each(connection, "SELECT lower(name) FROM pragma_table_info('saved_values')", pass.failure,
              [&](sqlite3_stmt* row) { columns.insert(reinterpret_cast<const char*>(sqlite3_column_text(row, 0))); });
  }
  if (ok && tables == 0) pass.noneBecause = "it has no saved_values table";
  if (ok && tables > 0 && (!columns.count("key") || !columns.count("value"))) {
    pass.noneBecause = "its saved_values table has no key and value columns";
  }
  if (ok && pass.noneBecause.empty()) {
    // In rowid order, past any index: where a key appears twice, the later row is the later
    // write. A table without rowids is read in its key order.
    auto collect = [&](sqlite3_stmt* row) { pass.rows.push_back(RowOf(row)); };
    std::string withoutRowids;
    ok = Each(connection, "SELECT rowid, key, value FROM saved_values NOT INDEXED ORDER BY rowid", pass.failure, collect);
    if (!ok && pass.rows.empty() && !Each(connection, "SELECT rowid FROM saved_values LIMIT 0", withoutRowids, [](auto*) {})) {
      pass.failure.clear();
      ok = Each(connection, "SELECT NULL, key, value FROM saved_values", pass.failure, collect);
    }
  }
  pass.complete = ok;
  sqlite3_close(connection);
  return pass;
}

std::optional<std::string> FileBytes(const std::string& file) {
  std::error_code error;
  const uintmax_t size = fs::file_size(file, error);
  if (error || size > kMaxBytesReadByPage) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<RawRow> ReadPageByPage(const std::string& file, std::string& noneBecause) {
  std::vector<RawRow> rows;
  const auto bytes = FileBytes(file);
  if (!bytes) {
    noneBecause = "it cannot be read page by page";
    return rows;
  }
  const PageScan scan = ReadTableRows(*bytes, kSavedValuesTable);
  if (!scan.isDatabase) noneBecause = "it is not a SQLite database";
  if (scan.isDatabase && !scan.tableFound && !scan.damaged) noneBecause = "it has no saved_values table";
  for (const PageRow& row : scan.rows) rows.push_back({row.rowid, row.key, row.value});
  return rows;
}

// The later valid row of each key wins. A bad row counts as left out unless its key is
// kept from another row, and a row seen by both passes counts once.
void Judge(const std::vector<RawRow>& rows, SalvagedValues& salvaged) {
  std::map<std::string, int32_t> kept;
  std::vector<std::string> order;
  for (const RawRow& row : rows) {
    if (!row.Valid()) continue;
    if (kept.insert_or_assign(*row.key, static_cast<int32_t>(*row.value)).second) order.push_back(*row.key);
  }
  std::set<int64_t> badRowids;
  for (const RawRow& row : rows) {
    if (row.Valid() || (row.key && kept.count(*row.key))) continue;
    if (!row.rowid || badRowids.insert(*row.rowid).second) ++salvaged.leftOut;
  }
  for (const std::string& key : order) salvaged.values.emplace_back(key, kept[key]);
}

}  // namespace

SalvagedValues SalvageValues(const std::string& file, SalvageAccess access) {
  SalvagedValues salvaged;
  SqlPass pass = ReadWithSqlite(file, access);
  std::vector<RawRow> rows;
  if (!pass.complete) {
    salvaged.sqliteSaid = pass.failure.empty() ? "it cannot be opened" : pass.failure;
    salvaged.pageByPage = true;
    rows = ReadPageByPage(file, salvaged.noneBecause);
  }
  if (!pass.noneBecause.empty()) salvaged.noneBecause = pass.noneBecause;
  rows.insert(rows.end(), pass.rows.begin(), pass.rows.end());
  Judge(rows, salvaged);
  if (!salvaged.values.empty() || salvaged.leftOut > 0) salvaged.noneBecause.clear();
  return salvaged;
}

std::string SalvagedValues::Summary() const {
  std::string summary;
  if (values.empty() && leftOut == 0) {
    const std::string why = !noneBecause.empty() ? noneBecause : !sqliteSaid.empty() ? sqliteSaid : "it holds none";
    summary = "no values could be read from it (" + why + ")";
  } else {
    summary = "kept the " + CountOfValues(values.size()) + " it held";
    if (leftOut > 0) {
      summary += ", leaving out " + std::to_string(leftOut) + (leftOut == 1 ? " that is" : " that are") +
                 " not a 32-bit integer under a text key";
    }
  }
  if (pageByPage && !values.empty()) summary += " (read page by page, as SQLite could not: " + sqliteSaid + ")";
  return summary;
}

std::string CountOfValues(size_t count) { return std::to_string(count) + (count == 1 ? " value" : " values"); }
