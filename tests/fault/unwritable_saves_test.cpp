// Saves that can be read but not written: an immutable file, an immutable folder (neither
// binds only others: root too), a disk that is full when the game starts. The store plays
// on the progress the file holds, keeps the session's writes in memory, says so in one
// line, leaves the file's bytes alone, and saves everything once the file takes writes
// again. The game shows the saved progress: no first-run tutorial, the best wave kept.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/storage/sqlite_saved_values.h"
#include "tests/e2e/binary_runner.h"
#include "tests/support/file_faults.h"
#include "tests/support/store_files.h"

namespace {

namespace fs = std::filesystem;
using namespace store_files;

using Values = std::map<std::string, int32_t>;
const Values kProgress = {{"cash", 450}, {"bestWave", 12}, {"tutwatch", 1}, {"menutut", 1}};

enum class Fault { ImmutableFile, ImmutableFolder, FullDiskAtStart };

struct Unwritable {
  std::string label;
  Fault fault;
  std::string logSays;  // SQLite's reason, as the line gives it
  friend void PrintTo(const Unwritable& u, std::ostream* out) { *out << u.label; }
};

const std::vector<Unwritable> kUnwritable = {
    {"ImmutableFile", Fault::ImmutableFile, "(the file is read-only)"},
    {"ImmutableFolder", Fault::ImmutableFolder, "unable to open database file"},
    {"FullDiskAtStart", Fault::FullDiskAtStart, "disk I/O error"},
};

// The fault on the save at path while alive, until Lift. The full disk covers this
// process only when inProcess (the game gets its own cap).
class AppliedFault {
 public:
  AppliedFault(Fault fault, const fs::path& save, bool inProcess) {
    if (fault == Fault::ImmutableFile) immutable = std::make_unique<file_faults::Immutable>(save);
    if (fault == Fault::ImmutableFolder) immutable = std::make_unique<file_faults::Immutable>(save.parent_path());
    if (fault == Fault::FullDiskAtStart && inProcess) cap = std::make_unique<file_faults::FileSizeCap>(fs::file_size(save));
  }
  bool Works() const { return !immutable || immutable->Works(); }
  void Lift() {
    immutable.reset();
    cap.reset();
  }

 private:
  std::unique_ptr<file_faults::Immutable> immutable;
  std::unique_ptr<file_faults::FileSizeCap> cap;
};

std::string StoreHolding(const fs::path& file, const Values& values) {
  auto store = SqliteSavedValues::Open(file.string());
  for (const auto& [key, value] : values) store->SetInt(key, value);
  store.reset();
  return ReadBytes(file);
}

class UnwritableSave : public ::testing::TestWithParam<Unwritable> {};

TEST_P(UnwritableSave, TheStorePlaysOnItsValuesKeepsWritesInMemoryAndSavesThemWhenItCan) {
  TempDir dir;
  const fs::path save = dir.path / "saves" / "save.db";
  fs::create_directories(save.parent_path());
  const std::string bytes = StoreHolding(save, kProgress);
  AppliedFault fault(GetParam().fault, save, true);
  if (!fault.Works()) GTEST_SKIP() << "the file system does not take the immutable flag here";
  LogCapture log;

  auto store = SqliteSavedValues::Open(save.string(), {.retryFailedWritesEvery = std::chrono::milliseconds(0)});

  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].level, LogLevel::Error);
  for (const std::string& part : {"cannot write to '" + save.string() + "'", GetParam().logSays,
                                  std::string("playing on the 4 values it holds"), std::string("kept in memory")}) {
    EXPECT_NE(log.lines[0].text.find(part), std::string::npos) << log.lines[0].text;
  }
  for (const auto& [key, value] : kProgress) EXPECT_EQ(store->GetInt(key, -1), value) << key;
  EXPECT_FALSE(store->CanSave());
  EXPECT_FALSE(store->SetInt("cash", 500));
  EXPECT_EQ(store->GetInt("cash", -1), 500);
  store->Checkpoint();  // a scene load tries again, and fails too
  EXPECT_FALSE(store->CanSave());
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(ReadBytes(save), bytes);

  fault.Lift();
  EXPECT_TRUE(store->SetInt("bestWave", 13));
  EXPECT_TRUE(store->CanSave());
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[1].level, LogLevel::Info);
  EXPECT_NE(log.lines[1].text.find("works again"), std::string::npos) << log.lines[1].text;
  store.reset();
  EXPECT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(RawQuery(save, "SELECT key, value FROM saved_values ORDER BY key"),
            (std::vector<std::string>{"bestWave|13", "cash|500", "menutut|1", "tutwatch|1"}));
}

INSTANTIATE_TEST_SUITE_P(Fault, UnwritableSave, ::testing::ValuesIn(kUnwritable),
                         [](const ::testing::TestParamInfo<Unwritable>& row) { return row.param.label; });

struct GameRun {
  int exitCode = -1;
  std::string out;
};

// Runs the game with stdout into a pipe (a pipe takes writes past any file size cap) and
// stderr into errFile; with a fileSizeCap (0: none), only the game's files are capped.
GameRun RunGame(std::vector<std::string> args, rlim_t fileSizeCap, const fs::path& errFile) {
  args.insert(args.begin(), POPWAVE_BINARY);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int pipeEnds[2];
  EXPECT_EQ(pipe(pipeEnds), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(err, STDERR_FILENO);
    if (fileSizeCap > 0) {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      ::sigaction(SIGXFSZ, &ignore, nullptr);
      rlimit cap{fileSizeCap, RLIM_INFINITY};
      ::setrlimit(RLIMIT_FSIZE, &cap);
    }
    ::execve(argv[0], argv.data(), environ);
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  GameRun run;
  char buffer[65536];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready{pipeEnds[0], POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) continue;
    const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    run.out.append(buffer, static_cast<size_t>(got));
  }
  ::close(pipeEnds[0]);
  int status = 0;
  if (std::chrono::steady_clock::now() >= deadline) {
    ::kill(pid, SIGKILL);
    ADD_FAILURE() << "the game did not finish in time";
  }
  ::waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

class GameOnUnwritableSave : public e2e::BinaryTest, public ::testing::WithParamInterface<Unwritable> {};

TEST_P(GameOnUnwritableSave, ShowsTheSavedProgressAndSaysOnceThatItCannotSave) {
  const fs::path save = dir / "saves" / "save.db";
  fs::create_directories(save.parent_path());
  const std::string bytes = StoreHolding(save, kProgress);
  AppliedFault fault(GetParam().fault, save, false);
  if (!fault.Works()) GTEST_SKIP() << "the file system does not take the immutable flag here";
  const rlim_t cap = GetParam().fault == Fault::FullDiskAtStart ? fs::file_size(save) : 0;

  const GameRun run = RunGame({"--save", save.string(), "--bot", "--runs", "1", "--seed", "2", "--trace", "/dev/stdout"},
                              cap, dir / "stderr.txt");

  const std::string err = ReadBytes(dir / "stderr.txt");
  EXPECT_EQ(run.exitCode, 0) << err;
  std::vector<std::string> problems;
  for (const std::string& line : e2e::Lines(err)) {
    if (line.rfind("warning: ", 0) == 0 || line.rfind("error: ", 0) == 0) problems.push_back(line);
  }
  // One line when it starts, and one at the end naming what this session could not save.
  EXPECT_EQ(problems.size(), 2u) << err;
  problems.resize(2);
  EXPECT_EQ(problems[0].rfind("error: Saved values: cannot write to '" + save.string() + "'", 0), 0u) << problems[0];
  EXPECT_NE(problems[1].find(" of this session could not be saved"), std::string::npos) << problems[1];
  // The progress shows: a player who watched the tutorial is not shown it again, and the
  // best wave stays.
  EXPECT_EQ(run.out.find("\"event\":\"tutorial\""), std::string::npos);
  std::smatch lose;
  ASSERT_TRUE(std::regex_search(run.out, lose, std::regex("\"event\":\"lose\",\"wave\":[0-9]+,\"best\":([0-9]+)")))
      << run.out.substr(0, 2000);
  EXPECT_GE(std::stoi(lose[1]), 12);
  fault.Lift();
  EXPECT_EQ(ReadBytes(save), bytes);
}

INSTANTIATE_TEST_SUITE_P(Fault, GameOnUnwritableSave, ::testing::ValuesIn(kUnwritable),
                         [](const ::testing::TestParamInfo<Unwritable>& row) { return row.param.label; });

}  // namespace
