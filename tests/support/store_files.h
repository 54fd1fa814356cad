#pragma once
// What the save-file tests share: a temporary folder, a capture of the log, whole-file reads
// and writes, and SQL run on a plain connection beside the store.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"

namespace store_files {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, removed with its contents.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "popwave-store-XXXXXX").string();
    path = mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  fs::path path;
};

struct LogLine {
  LogLevel level;
  std::string text;
};

// Collects log lines while alive and puts the previous sink back afterwards.
class LogCapture {
 public:
  LogCapture() : previous(Log::SetSink([this](LogLevel level, std::string_view text) {
                   lines.push_back({level, std::string(text)});
                 })) {}
  ~LogCapture() { Log::SetSink(std::move(previous)); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> lines;

 private:
  Log::Sink previous;
};

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs SQL on a plain SQLite connection, outside the store; returns rows as "a|b" strings.
inline std::vector<std::string> RawQuery(const fs::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::vector<std::string> rows;
  int rc = sqlite3_open(path.c_str(), &db);
  const char* tail = sql.c_str();
  while (rc == SQLITE_OK && *tail) {
    sqlite3_stmt* statement = nullptr;
    rc = sqlite3_prepare_v2(db, tail, -1, &statement, &tail);
    if (rc != SQLITE_OK || !statement) break;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
      std::string row;
      for (int column = 0; column < sqlite3_column_count(statement); ++column) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        size_t size = static_cast<size_t>(sqlite3_column_bytes(statement, column));
        row += (column ? "|" : "") + (text ? std::string(text, size) : std::string("NULL"));
      }
      rows.push_back(row);
    }
    sqlite3_finalize(statement);
    rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
  }
  EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(db) << " in: " << sql;
  sqlite3_close(db);
  return rows;
}

// Files in dir whose name starts with prefix, sorted.
inline std::vector<fs::path> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace store_files
