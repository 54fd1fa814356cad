#include "platform/storage/held_writes_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/store_files.h"

namespace fs = std::filesystem;

namespace {

using namespace store_files;
using Record = HeldWritesFile::Record;

std::unique_ptr<HeldWritesFile> OpenOrFail(const fs::path& path) {
  std::string error;
  auto file = HeldWritesFile::Open(path.string(), error);
  EXPECT_NE(file, nullptr) << error;
  return file;
}

void Append(HeldWritesFile& file, uint32_t epoch, const std::vector<std::pair<std::string, int32_t>>& writes) {
  file.StartEpoch(epoch);
  for (const auto& [key, value] : writes) ASSERT_TRUE(file.Append(key, value)) << key;
}

// What a crash (or a power cut) can leave in the file, and what must be read back.
struct FileCase {
  const char* name;
  std::function<void(HeldWritesFile&, const fs::path&)> write;
  std::vector<Record> expected;
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

class HeldWritesFileCases : public ::testing::TestWithParam<FileCase> {};

TEST_P(HeldWritesFileCases, ReadsBackExactlyTheRecordsThatAreWhole) {
  TempDir dir;
  const fs::path path = dir.path / "save.db-held";
  {
    auto file = OpenOrFail(path);
    GetParam().write(*file, path);
  }
  auto file = OpenOrFail(path);  // a later start
  EXPECT_EQ(file->ReadAll(), GetParam().expected);
}

// Overwrites bytes at offset, as a torn write or a bad disk would.
void Scribble(const fs::path& path, size_t offset, const std::string& bytes) {
  std::string all = ReadBytes(path);
  all.replace(offset, bytes.size(), bytes);
  WriteBytes(path, all);
}

INSTANTIATE_TEST_SUITE_P(
    Crashes, HeldWritesFileCases,
    ::testing::Values(
        FileCase{"a new file holds nothing", [](HeldWritesFile&, const fs::path&) {}, {}},
        FileCase{"records come back in order, keys exactly, with the extreme values",
                 [](HeldWritesFile& file, const fs::path&) {
                   Append(file, 3, {{"cash", 5}, {"", -2147483647 - 1}, {"it's \"x\"", 2147483647}, {"cash", 6}});
                 },
                 {{3, "cash", 5}, {3, "", -2147483647 - 1}, {3, "it's \"x\"", 2147483647}, {3, "cash", 6}}},
        FileCase{"a damaged record ends its region",
                 [](HeldWritesFile& file, const fs::path& path) {
                   Append(file, 2, {{"cash", 1}, {"bestWave", 2}, {"st", 3}});
                   Scribble(path, 0 + 15 + 4 + 11, "X");  // inside the second record's key
                 },
                 {{2, "cash", 1}}},
        FileCase{"a record cut short is not read",
                 [](HeldWritesFile& file, const fs::path& path) {
                   Append(file, 2, {{"cash", 1}, {"bestWave", 2}});
                   Scribble(path, 15 + 4 + 15 + 8 - 2, std::string(2, '\0'));  // its checksum's end
                 },
                 {{2, "cash", 1}}},
        FileCase{"a later epoch's records end where an older epoch's stale tail begins",
                 [](HeldWritesFile& file, const fs::path&) {
                   // Epochs 1 and 3 share a region: 3 wrote over the start of 1's records.
                   Append(file, 1, {{"cash", 10}, {"bestWave", 11}, {"st", 12}});
                   Append(file, 2, {{"t0", 20}});
                   Append(file, 3, {{"cash", 30}});
                 },
                 {{2, "t0", 20}, {3, "cash", 30}}},
        FileCase{"the older epoch's region is read first, whichever region it is",
                 [](HeldWritesFile& file, const fs::path&) {
                   Append(file, 5, {{"a", 5}});  // the second region
                   Append(file, 6, {{"b", 6}});  // the first
                 },
                 {{5, "a", 5}, {6, "b", 6}}}),
    [](const ::testing::TestParamInfo<FileCase>& param) {
      std::string name = param.param.name;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(HeldWritesFile, RefusesWhatDoesNotFitAndOneSecondUserOfTheFile) {
  TempDir dir;
  const fs::path path = dir.path / "save.db-held";
  auto file = OpenOrFail(path);
  EXPECT_EQ(fs::file_size(path), 2 * HeldWritesFile::kRegionBytes);
  EXPECT_FALSE(file->Append(std::string(HeldWritesFile::kMaxKeyBytes + 1, 'k'), 1));
  int appended = 0;
  while (file->Append("cash", appended)) ++appended;
  // A full region refuses, leaving the caller to write to the store itself.
  EXPECT_EQ(appended, static_cast<int>(HeldWritesFile::kRegionBytes / (15 + 4)));
  EXPECT_EQ(file->RecordsInEpoch(), appended);
  EXPECT_EQ(file->ReadAll().size(), static_cast<size_t>(appended));

  std::string error;
  EXPECT_EQ(HeldWritesFile::Open(path.string(), error), nullptr);
  EXPECT_NE(error.find("another copy of the game"), std::string::npos) << error;
}

}  // namespace
