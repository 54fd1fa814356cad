#pragma once
// What the store tests do to the files under a store: a full disk (a cap on the size of
// any file the process writes), files and folders that cannot be changed (the immutable
// flag, which binds root too), and a crash (a child process that ends without closing).

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace file_faults {

// Caps the size of any file this process (and a process it starts meanwhile) writes, as a
// full disk would: a write past it fails with EFBIG (the signal it would also raise is
// ignored for the while, and the ignoring is inherited by a child).
class FileSizeCap {
 public:
  explicit FileSizeCap(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous);
    previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit cap = previous;
    cap.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &cap);
  }
  ~FileSizeCap() { Lift(); }
  void Lift() {
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousSignal);
  }
  FileSizeCap(const FileSizeCap&) = delete;
  FileSizeCap& operator=(const FileSizeCap&) = delete;

 private:
  rlimit previous{};
  void (*previousSignal)(int) = SIG_DFL;
};

// Sets the immutable flag of a file or folder for the life of the object: nothing, not
// even root, may write, rename or add to it. Works() is false where the file system or the
// process's privileges do not allow the flag (tests then skip).
class Immutable {
 public:
  explicit Immutable(std::filesystem::path target) : path(std::move(target)) { set = Change(true); }
  ~Immutable() { Lift(); }
  void Lift() {
    if (set) Change(false);
    set = false;
  }
  bool Works() const { return set; }
  Immutable(const Immutable&) = delete;
  Immutable& operator=(const Immutable&) = delete;

 private:
  bool Change(bool on) const {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
  }
  std::filesystem::path path;
  bool set = false;
};

// Runs body in a child process that then ends without closing anything, as a crash of the
// game would; body's false or a failed expectation there gives a nonzero exit.
inline bool InAProcessThatCrashesAfter(const std::function<bool()>& body) {
  pid_t child = fork();
  if (child == 0) _exit(body() && !::testing::Test::HasFailure() ? 0 : 1);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace file_faults
