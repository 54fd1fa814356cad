#pragma once
// Runs the real binary for end-to-end tests: each test gets its own temporary folder with
// its own save file, and the binary is started without a shell.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;

constexpr auto kRunTimeout = std::chrono::seconds(60);

struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class BinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    dir = fs::temp_directory_path() / ("popwave_e2e_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the binary with a save file in this test's folder, then args; no shell involved.
  RunResult Run(std::vector<std::string> args) const {
    const pid_t pid = Start(std::move(args));
    RunResult result;
    if (pid <= 0) return result;
    return Finish(pid);
  }

  // Starts the binary as Run does and returns at once with its process id (0 when it
  // could not start); Finish waits for it.
  pid_t Start(std::vector<std::string> args) const {
    args.insert(args.begin(), {POPWAVE_BINARY, "--save", (dir / "save.db").string()});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string outPath = (dir / "stdout.txt").string(), errPath = (dir / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, POPWAVE_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << POPWAVE_BINARY;
      return 0;
    }
    return pid;
  }
  RunResult Finish(pid_t pid) const {
    RunResult result;
    result.exitCode = Wait(pid);
    result.out = ReadFile(dir / "stdout.txt");
    result.err = ReadFile(dir / "stderr.txt");
    return result;
  }

  static int Wait(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + kRunTimeout;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "the binary did not finish in time";
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  fs::path Write(const std::string& name, const std::string& text) const {
    fs::path path = dir / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // A copy of the built-in content folder that a test may break.
  fs::path CopyOfContent() const {
    fs::path copy = dir / "content";
    fs::copy(POPWAVE_CONTENT_DIR, copy, fs::copy_options::recursive);
    return copy;
  }

  fs::path dir;
};

}  // namespace e2e
