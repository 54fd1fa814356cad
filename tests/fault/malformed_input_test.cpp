// The game itself given what a demanding user could give it: content files nested too
// deep, scripts that are no scripts, flags without values, a save file another program
// holds. Each ends with one clear line and the stated exit code, never a crash.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/binary_runner.h"

namespace {

namespace fs = std::filesystem;
using e2e::BinaryTest;
using e2e::Lines;
using e2e::RunResult;

std::vector<std::string> Problems(const std::string& err) {
  std::vector<std::string> lines;
  for (const std::string& line : Lines(err)) {
    if (line.rfind("warning: ", 0) == 0 || line.rfind("error: ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

// What a case's arguments may use: the test's folder, and a copy of the content folder
// with one file replaced by the given text.
struct Scratch {
  fs::path dir;
  std::function<fs::path(const std::string& file, const std::string& text)> contentWith;
};

struct Malformed {
  std::string label;
  std::function<std::vector<std::string>(const Scratch& scratch)> args;
  int exitCode;
  std::string firstLineStartsWith;  // of stderr
  friend void PrintTo(const Malformed& m, std::ostream* out) { *out << m.label; }
};

class MalformedInput : public BinaryTest, public ::testing::WithParamInterface<Malformed> {
 protected:
  Scratch MakeScratch() const {
    return {dir, [this](const std::string& file, const std::string& text) {
              fs::path content = CopyOfContent();
              Write("content/" + file, text);
              return content;
            }};
  }
};

std::string Nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

const std::vector<Malformed> kMalformed = {
    {"EnemiesNested80000Deep",
     [](const Scratch& s) {
       return std::vector<std::string>{"--frames", "2", "--content", s.contentWith("enemies.json", Nested(80000)).string()};
     },
     1, "error: enemies.json: /0/0/0/0"},
    {"ThemesWithAHugeBadValue",
     [](const Scratch& s) {
       const std::string hugeString = "{\"themes\": \"" + std::string(1 << 22, 'x') + "\"}";
       return std::vector<std::string>{"--frames", "2", "--content", s.contentWith("themes.json", hugeString).string()};
     },
     1, "error: themes.json: /themes: expected"},
    {"ScriptIsADirectory",
     [](const Scratch& s) { return std::vector<std::string>{"--frames", "2", "--script", s.dir.string()}; },
     1, "error: "},
    {"ScriptIsEndless",
     [](const Scratch&) { return std::vector<std::string>{"--frames", "2", "--script", "/dev/zero"}; },
     1, "error: /dev/zero: the touch script is larger than the limit of 4 MiB"},
    {"SaveWithoutItsPath",
     [](const Scratch&) { return std::vector<std::string>{"--save", "--frames", "2"}; },
     2, "popwave: --save needs a value (found the option '--frames')"},
};

TEST_P(MalformedInput, EndsWithOneLineAndItsExitCode) {
  RunResult run = Run(GetParam().args(MakeScratch()));
  EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err;
  ASSERT_FALSE(run.err.empty());
  const std::string first = Lines(run.err).front();
  EXPECT_EQ(first.rfind(GetParam().firstLineStartsWith, 0), 0u) << first.substr(0, 300);
  EXPECT_LT(first.size(), 600u);
  if (GetParam().exitCode == 1) {
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err.substr(0, 600);
  }
}

INSTANTIATE_TEST_SUITE_P(Fault, MalformedInput, ::testing::ValuesIn(kMalformed),
                         [](const ::testing::TestParamInfo<Malformed>& row) { return row.param.label; });

// Size, inode and modification time of a file, read without opening it.
std::string Status(const fs::path& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return "missing";
  return std::to_string(info.st_size) + " bytes, inode " + std::to_string(info.st_ino) + ", modified " +
         std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
}

// Another program holds the save file: the game waits a moment, plays on an in-memory
// store with one error line, and leaves the file's bytes as they were.
TEST_F(BinaryTest, ALockedSaveFileIsLeftAloneAndTheGameRunsWithOneError) {
  const fs::path save = dir / "save.db";
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(save.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder,
                         "PRAGMA journal_mode = WAL; CREATE TABLE saved_values (key TEXT PRIMARY KEY NOT NULL, "
                         "value INTEGER NOT NULL); INSERT INTO saved_values VALUES ('cash', 321);"
                         "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE saved_values SET value = value;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(holder);
  // Compared by their status, not read: closing any descriptor of a file drops every
  // POSIX lock this process holds on it, the holder's included.
  const std::string mainBefore = Status(save);
  const std::string walBefore = Status(save.string() + "-wal");

  RunResult run = Run({"--frames", "3", "--fixed-dt", "0.02"});

  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> problems = Problems(run.err);
  ASSERT_EQ(problems.size(), 1u) << run.err;
  EXPECT_EQ(problems[0].rfind("error: Saved values: cannot keep a save file at '" + save.string() + "'", 0), 0u)
      << problems[0];
  EXPECT_NE(problems[0].find("waited 200 ms"), std::string::npos) << problems[0];
  EXPECT_EQ(Status(save), mainBefore);
  EXPECT_EQ(Status(save.string() + "-wal"), walBefore);
  sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
}

}  // namespace
