#pragma once
// Whole-process timing for the benchmarks that measure start-up and complete runs: the game
// binary beside the benchmark, the benchmark itself (for a bare program run as its child),
// and one timed run of a program started without a shell, its output discarded or kept in
// a file for the benchmark to read.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace process_run {

// The popwave binary built beside this benchmark.
inline std::string BinaryPath() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "popwave").string();
}
// This benchmark's own executable.
inline std::string SelfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// This benchmark process's scratch folder, <temp>/popwave_<name>_<pid>, made if missing.
inline std::filesystem::path ScratchDir(const std::string& name) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("popwave_" + name + "_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

// Removes a save file and the companions its store keeps beside it while open, so the
// next run starts on a fresh save.
inline void RemoveSaveFile(const std::filesystem::path& path) {
  std::error_code ignored;
  for (const char* suffix : {"", "-wal", "-shm", "-held"}) std::filesystem::remove(path.string() + suffix, ignored);
}

// Runs program with args, its standard output written to stdoutPath (or discarded when it
// is empty) and its standard error discarded; returns the wall time in seconds. Throws
// std::runtime_error when it cannot start or does not exit with status 0.
inline double TimeRunInto(const std::string& program, std::vector<std::string> args, const std::string& stdoutPath) {
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = stdoutPath.empty() ? "/dev/null" : stdoutPath;
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + args[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(args[0] + " failed");
  return seconds;
}

// Runs program with args, its output discarded; returns the wall time in seconds. Throws
// as TimeRunInto.
inline double TimeRun(const std::string& program, std::vector<std::string> args) {
  return TimeRunInto(program, std::move(args), "");
}

}  // namespace process_run
