#include "platform/storage/save_file_rescue.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/log.h"
#include "platform/storage/save_file_aside.h"

namespace fs = std::filesystem;

namespace {

// A save is a few kilobytes; a larger file is another program's and is not copied.
constexpr uintmax_t kMaxScratchBytes = 64ull << 20;

bool IsNonEmptyFile(const std::string& name) {
  std::error_code error;
  return fs::is_regular_file(name, error) && fs::file_size(name, error) > 0 && !error;
}

void RemoveScratch(const std::string& scratch) {
  if (scratch.empty()) return;
  std::error_code ignored;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(scratch + suffix, ignored);
}

// A scratch database for salvaging values: the copy that SQLite may write to, so that the
// files moved aside keep their bytes. Beside the save when its folder takes it, else in
// the system's temporary folder. Empty on failure, with error set.
std::string MakeScratch(const std::string& path, std::string& error) {
  for (const std::string& base : {path, (fs::temp_directory_path() / "popwave-save").string()}) {
    std::string pattern = base + ".salvage-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd >= 0) {
      close(fd);
      return pattern;
    }
    error = std::string("cannot make a scratch copy: ") + std::strerror(errno);
  }
  return {};
}

bool CopyInto(const std::string& from, const std::string& to, std::string& error) {
  std::error_code code;
  if (fs::file_size(from, code) > kMaxScratchBytes && !code) {
    error = "'" + Log::ShortenPath(from) + "' is far larger than a save";
    return false;
  }
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, code);
  if (code) error = "cannot copy '" + Log::ShortenPath(from) + "': " + code.message();
  return !code;
}

// A log alone: its frames hold the pages last written, the first page among them when the
// store was new or its main file was emptied after them. Beside a main file of one page of
// zeros (an empty one would make SQLite delete the log) SQLite reads every page it can
// from the log and checks the frames' checksums itself.
std::string ScratchFromLog(const std::string& asideBase, const std::string& path, std::string& error) {
  const std::string log = asideBase + "-wal";
  std::ifstream in(log, std::ios::binary);
  unsigned char header[32] = {};
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) {
    error = "its -wal is shorter than a log's header";
    return {};
  }
  uint32_t pageSize = (uint32_t{header[8]} << 24) | (uint32_t{header[9]} << 16) | (uint32_t{header[10]} << 8) | header[11];
  if (pageSize == 1) pageSize = 65536;
  if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) {
    error = "its -wal does not start with a log's header";
    return {};
  }
  std::string scratch = MakeScratch(path, error);
  if (scratch.empty()) return {};
  std::ofstream(scratch, std::ios::binary | std::ios::trunc) << std::string(pageSize, '\0');
  if (!CopyInto(log, scratch + "-wal", error)) {
    RemoveScratch(scratch);
    return {};
  }
  return scratch;
}

std::string ScratchFromFile(const std::string& asideBase, const std::string& path, std::string& error) {
  std::string scratch = MakeScratch(path, error);
  if (scratch.empty()) return {};
  bool copied = CopyInto(asideBase, scratch, error);
  if (copied && IsNonEmptyFile(asideBase + "-wal")) copied = CopyInto(asideBase + "-wal", scratch + "-wal", error);
  if (!copied) {
    RemoveScratch(scratch);
    return {};
  }
  return scratch;
}

}  // namespace

bool IsLogWithoutItsFile(const std::string& path) {
  return IsNonEmptyFile(path + "-wal") && !IsNonEmptyFile(path);
}

std::optional<SaveFileRescue> RescueSaveFile(const std::string& path, std::string problem, RescueSource source,
                                             std::string& error) {
  SaveFileAside aside = MoveSaveFileAside(path);
  if (!aside.moved) {
    error = problem + ", and " + aside.error;
    return std::nullopt;
  }
  SaveFileRescue rescue{std::move(problem), {}, {}};
  std::error_code ignored;
  for (const char* suffix : {"", "-wal", "-shm", "-held"}) {
    if (!fs::exists(fs::symlink_status(aside.asidePath + suffix, ignored))) continue;
    rescue.asideNames += (rescue.asideNames.empty() ? "'" : ", '") + aside.asidePath + suffix + "'";
  }
  std::string scratchError;
  const std::string scratch = source == RescueSource::LogAlone ? ScratchFromLog(aside.asidePath, path, scratchError)
                                                               : ScratchFromFile(aside.asidePath, path, scratchError);
  if (scratch.empty()) {
    rescue.salvaged.noneBecause = scratchError;
  } else {
    rescue.salvaged = SalvageValues(scratch, SalvageAccess::Scratch);
    RemoveScratch(scratch);
  }
  return rescue;
}

std::string SaveFileRescue::Line() const {
  std::string line = "Saved values: " + problem + "; moved to " + asideNames + "; " + salvaged.Summary();
  if (salvaged.values.empty()) line += ", starting from an empty store";
  return line;
}
