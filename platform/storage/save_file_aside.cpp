/*
 * Moves files out of the way by renaming them to names built from the original, a tag and the
 * local time. MoveSaveFileAside asks FreeAsidePath for one base name that is free for the save and
 * its companions, then renames the main file first and the companions after it, stopping at the
 * first failure and leaving what has moved at its new name. MoveFileAside does the same for a
 * single file, trying the next number when its name is taken.
 */
#include "platform/storage/save_file_aside.h"

#include <fcntl.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::array<const char*, 3> kCompanionSuffixes = {"-wal", "-shm", "-held"};
constexpr int kMaxAsideAttempts = 10000;

bool NameTaken(const std::string& name) {
  std::error_code error;
  // symlink_status: a dangling link still holds the name.
  return fs::exists(fs::symlink_status(name, error));
}

// A leftover companion makes a name unusable too, since SQLite would pair an old -wal with a main
// file moved beside it.
bool AsideNameFree(const std::string& candidate) {
  if (NameTaken(candidate)) return false;
  for (const char* suffix : kCompanionSuffixes) {
    if (NameTaken(candidate + suffix)) return false;
  }
  return true;
}

// rename(2) replaces an existing target; this refuses to.
std::error_code RenameWithoutReplacing(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  // These two mean that the kernel or the file system lacks the flag; another error, such as an
  // existing target, is final.
  if (errno != EINVAL && errno != ENOSYS) return {errno, std::generic_category()};
#endif
  // The file system cannot refuse for us: check, then rename.
  if (NameTaken(to)) return std::make_error_code(std::errc::file_exists);
  std::error_code error;
  fs::rename(from, to, error);
  return error;
}

std::string LocalTimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

}  // namespace

std::string FreeAsidePath(const std::string& path, std::string_view stamp) {
  const std::string base = path + ".corrupt-" + std::string(stamp);
  for (int attempt = 1; attempt <= kMaxAsideAttempts; ++attempt) {
    std::string candidate = attempt == 1 ? base : base + "-" + std::to_string(attempt);
    if (AsideNameFree(candidate)) return candidate;
  }
  return {};
}

SaveFileAside MoveSaveFileAside(const std::string& path) {
  SaveFileAside result;
  std::string aside = FreeAsidePath(path, LocalTimeStamp());
  if (aside.empty()) {
    result.error = "no free name to move it to";
    return result;
  }
  // A log without its main file (a stop between two renames here leaves one) moves alone.
  if (NameTaken(path)) {
    if (std::error_code error = RenameWithoutReplacing(path, aside)) {
      result.error = "cannot rename it to '" + aside + "': " + error.message();
      return result;
    }
  }
  // Set also when there was no main file, so that a caller can find companions that moved alone.
  result.asidePath = aside;
  for (const char* suffix : kCompanionSuffixes) {
    if (!NameTaken(path + suffix)) continue;
    if (std::error_code error = RenameWithoutReplacing(path + suffix, aside + suffix)) {
      result.error = "moved it to '" + aside + "' but cannot move its " + suffix + " file: " + error.message();
      return result;
    }
  }
  result.moved = true;
  return result;
}

std::string MoveFileAside(const std::string& file, std::string_view tag, std::string& error) {
  const std::string base = file + "." + std::string(tag) + "-" + LocalTimeStamp();
  for (int attempt = 1; attempt <= kMaxAsideAttempts; ++attempt) {
    const std::string candidate = attempt == 1 ? base : base + "-" + std::to_string(attempt);
    if (NameTaken(candidate)) continue;
    std::error_code failed = RenameWithoutReplacing(file, candidate);
    if (!failed) return candidate;
    // A name taken since the check above only costs an attempt; another failure would likely
    // repeat under the next name, so it ends the search.
    if (failed != std::errc::file_exists) {
      error = "cannot rename it to '" + candidate + "': " + failed.message();
      return {};
    }
  }
  error = "no free name to move it to";
  return {};
}
