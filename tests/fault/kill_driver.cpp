// The store under SIGKILL: a writer process (store_writer.cpp) writes through the real
// store and is killed at random moments, while it opens the file, writes, or checkpoints.
// After each kill, the store opens the file again: it must find nothing to mend, every
// value the writer saw acknowledged must be there (or a later one), and SQLite's full
// integrity check must pass.
//
// Then the game itself (the bot playing flat out) is killed the same way while this
// process holds a read open on its save, as a backup tool or a file browser might: the
// game's store cannot restart its log, so its writes go to the -held file. After each
// kill the cash and the best wave must never have fallen.
//
// usage: popwave_kill_test WRITER GAME [--kills=N] [gtest flags]; POPWAVE_KILLS=N also
// sets the number of kills (default 50 of the writer and 12 of the game; N of each).

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "platform/storage/sqlite_saved_values.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string writerPath;
std::string gamePath;
int kills = 50;
int gameKills = 12;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// SQLite's full integrity check of the file passes.
void ExpectWhole(const std::string& save) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(save.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* check = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
  sqlite3_finalize(check);
  sqlite3_close(db);
}

struct Round {
  std::map<std::string, long long> acknowledged;  // the last value acknowledged per key
  long long highest = 0;
  int lines = 0;
  std::string stderrText;
};

// Starts the writer, lets it run for runFor, kills it, and collects its acknowledgements.
Round RunAndKill(const std::string& save, long long firstValue, bool smallLog, std::chrono::microseconds runFor,
                 const fs::path& errFile) {
  int pipeEnds[2];
  EXPECT_EQ(pipe(pipeEnds), 0);
  std::vector<std::string> args = {writerPath, save, std::to_string(firstValue)};
  if (smallLog) args.push_back("--small-log");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, writerPath.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  Round round;
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << writerPath;
    close(pipeEnds[0]);
    return round;
  }
  std::string received;
  char buffer[65536];
  auto drain = [&](int timeoutMs) {
    pollfd ready{pipeEnds[0], POLLIN, 0};
    if (poll(&ready, 1, timeoutMs) <= 0) return false;
    ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
    if (got <= 0) return false;
    received.append(buffer, static_cast<size_t>(got));
    return true;
  };
  const auto killAt = std::chrono::steady_clock::now() + runFor;
  while (std::chrono::steady_clock::now() < killAt) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(killAt - std::chrono::steady_clock::now());
    drain(static_cast<int>(std::max<long long>(0, left.count())));
  }
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended by itself: " << status;
  while (drain(0)) {
  }
  close(pipeEnds[0]);
  // Every complete line was printed after its write returned acknowledged; a cut last line
  // was not all printed and is not counted.
  std::istringstream lines(received.substr(0, received.rfind('\n') + 1));
  std::string key;
  long long value = 0;
  while (lines >> key >> value) {
    round.acknowledged[key] = value;
    ++round.lines;
    round.highest = std::max(round.highest, value);
  }
  round.stderrText = ReadBytes(errFile);
  return round;
}

TEST(StoreUnderKills, EveryAcknowledgedValueSurvivesAndTheFileStaysWhole) {
  ASSERT_FALSE(writerPath.empty()) << "run as: popwave_kill_test WRITER";
  std::string pattern = (fs::temp_directory_path() / "popwave-kill-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  const std::string save = (dir / "save.db").string();
  std::mt19937 random(20261223);
  std::map<std::string, long long> mustHold;  // per key, at least this value
  long long nextValue = 1;
  int acknowledgedInAll = 0;
  int killsWhileOpening = 0;
  for (int k = 0; k < kills; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k + 1));
    // Mostly tens of milliseconds of writing; every fifth kill comes within 3 ms of the
    // start, while the store is still opening (checking, recovering the log it was killed in).
    const bool early = k % 5 == 4;
    const auto runFor = std::chrono::microseconds(early ? std::uniform_int_distribution<int>(0, 3000)(random)
                                                        : std::uniform_int_distribution<int>(10000, 60000)(random));
    Round round = RunAndKill(save, nextValue, k % 2 == 1, runFor, dir / "writer-stderr.txt");
    EXPECT_EQ(round.stderrText, "") << "the writer's store logged";
    if (round.acknowledged.empty()) ++killsWhileOpening;
    for (const auto& [key, value] : round.acknowledged) mustHold[key] = value;
    acknowledgedInAll += round.lines;
    nextValue = std::max(nextValue, round.highest) + 1000000;

    // The next start: nothing to mend, nothing moved aside, every acknowledged value there.
    std::vector<std::string> logged;
    auto previous = Log::SetSink([&](LogLevel, std::string_view text) { logged.emplace_back(text); });
    {
      auto store = SqliteSavedValues::Open(save);
      for (const auto& [key, value] : mustHold) {
        const int32_t stored = store->GetInt(key, -1);
        EXPECT_GE(stored, value) << key << " lost its acknowledged value";
      }
    }
    Log::SetSink(std::move(previous));
    EXPECT_TRUE(logged.empty()) << logged.front();
    for (const auto& entry : fs::directory_iterator(dir)) {
      EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos) << entry.path();
    }
    ExpectWhole(save);
    if (::testing::Test::HasFailure()) break;
  }
  std::printf("%d kills (%d while opening), %d acknowledged writes checked, %zu keys\n", kills, killsWhileOpening,
              acknowledgedInAll, mustHold.size());
  EXPECT_FALSE(mustHold.empty());
  fs::remove_all(dir);
}

// Runs sql on a connection; false, with SQLite's message as a test failure, on an error.
bool Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
  if (!ok) ADD_FAILURE() << sql << ": " << (error ? error : "?");
  sqlite3_free(error);
  return ok;
}

// How many bytes of the -held file's record regions are not zero: records were held back.
size_t HeldBytes(const std::string& save) {
  const std::string held = ReadBytes(save + "-held");
  return held.size() <= 4096 ? 0 : static_cast<size_t>(std::count_if(held.begin() + 4096, held.end(), [](char c) { return c != 0; }));
}

TEST(GameUnderKills, CashAndBestWaveNeverFallWhileAnotherProgramHoldsAReadOpen) {
  ASSERT_FALSE(gamePath.empty()) << "run as: popwave_kill_test WRITER GAME";
  std::string pattern = (fs::temp_directory_path() / "popwave-game-kill-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  const std::string save = (dir / "save.db").string();
  SqliteSavedValues::Open(save).reset();  // the save exists before the first round
  std::mt19937 random(20261224);
  int32_t cash = 0, bestWave = 0;
  int roundsHolding = 0;
  for (int k = 0; k < gameKills; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k + 1));
    // The log nearly at the length the game's store gives it, then pinned by a read that
    // stays open: the game cannot restart it, so once it is full its writes are held.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(save.c_str(), &reader), SQLITE_OK);
    Exec(reader, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; PRAGMA synchronous = OFF");
    for (int i = 0; i < 1250; ++i) Exec(reader, "INSERT INTO saved_values VALUES ('fill', " + std::to_string(i) + ") "
                                                "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    Exec(reader, "BEGIN; SELECT count(*) FROM saved_values;");

    const std::string err = (dir / "game-stderr.txt").string();
    std::vector<std::string> args = {gamePath, "--save", save, "--bot", "--runs", "10000", "--seed", std::to_string(k + 1)};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, gamePath.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(300, 1500)(random)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the game ended by itself: " << status;
    for (const std::string& line : {ReadBytes(err)}) {
      EXPECT_EQ(line.find("warning: "), std::string::npos) << line;
      EXPECT_EQ(line.find("error: "), std::string::npos) << line;
    }
    if (HeldBytes(save) > 0) ++roundsHolding;
    Exec(reader, "COMMIT");
    sqlite3_close(reader);

    // The next start: nothing to mend, nothing set aside, progress never lower.
    std::vector<std::string> logged;
    auto previous = Log::SetSink([&](LogLevel, std::string_view text) { logged.emplace_back(text); });
    {
      auto store = SqliteSavedValues::Open(save);
      const int32_t nowCash = store->GetInt("cash", 100);
      const int32_t nowBest = store->GetInt("bestWave", 0);
      EXPECT_GE(nowCash, cash) << "cash fell";
      EXPECT_GE(nowBest, bestWave) << "the best wave fell";
      cash = nowCash;
      bestWave = nowBest;
    }
    Log::SetSink(std::move(previous));
    EXPECT_TRUE(logged.empty()) << logged.front();
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(name.find(".corrupt-"), std::string::npos) << name;
      EXPECT_EQ(name.find(".foreign-"), std::string::npos) << name;
    }
    ExpectWhole(save);
    if (::testing::Test::HasFailure()) break;
  }
  std::printf("%d kills of the game, %d with writes held back, cash %d, best wave %d\n", gameKills, roundsHolding, cash,
              bestWave);
  EXPECT_GT(roundsHolding, 0) << "no kill landed while writes were held back";
  EXPECT_GT(cash, 100) << "the game saved no progress";
  fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* fromEnv = std::getenv("POPWAVE_KILLS")) gameKills = kills = std::max(1, std::atoi(fromEnv));
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--kills=", 0) == 0) {
      gameKills = kills = std::max(1, std::atoi(arg.c_str() + 8));
    } else if (writerPath.empty()) {
      writerPath = arg;
    } else if (gamePath.empty()) {
      gamePath = arg;
    }
  }
  return RUN_ALL_TESTS();
}
