/*
 * Writes records of a key and a 32-bit value to a real file in a temporary directory, closes it,
 * and checks what a later opening reads back. The file is a header tied to one store, followed by
 * two regions that successive epochs use in turn. A table of cases drives the crash test, some of
 * them damaging bytes behind the open file's back. The other tests cover the size limits and which
 * files a store accepts. An open file object keeps others out, so it must be dropped before the
 * path can be opened again.
 */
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

constexpr uint32_t kStoreId = 0x5eed1234;
constexpr size_t kRegions = HeldWritesFile::kHeaderBytes;  // where the first region starts

// A failed opening is reported with its reason, but the null pointer is still returned, so callers
// that dereference it rely on the opening having worked.
std::unique_ptr<HeldWritesFile> OpenOrFail(const fs::path& path, uint32_t storeId = kStoreId) {
  HeldWritesFile::Opening opening = HeldWritesFile::Open(path.string(), storeId);
  EXPECT_NE(opening.file, nullptr) << opening.error << opening.foreign;
  return std::move(opening.file);
}

// Puts all the writes into one epoch, in order. ASSERT leaves only this helper, so the calling
// test carries on after a refused write.
void Append(HeldWritesFile& file, uint32_t epoch, const std::vector<std::pair<std::string, int32_t>>& writes) {
  file.StartEpoch(epoch);
  for (const auto& [key, value] : writes) ASSERT_TRUE(file.Append(key, value)) << key;
}

// What a crash (or a power cut) can leave in the file, and what must be read back.
struct FileCase {
  const char* name;
  // Gets both the open file and its path, so a case can append through the object and then damage
  // the bytes on disk.
  std::function<void(HeldWritesFile&, const fs::path&)> write;
  // In reading order: the older epoch's records first, then the newer one's.
  std::vector<Record> expected;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

class HeldWritesFileCases : public ::testing::TestWithParam<FileCase> {};

TEST_P(HeldWritesFileCases, ReadsBackExactlyTheRecordsThatAreWhole) {
  TempDir dir;
  const fs::path path = dir.path / "save.db-held";
  {
    // The inner scope closes the file before it is opened again below; while this object lives, a
    // second opening is refused.
    auto file = OpenOrFail(path);
    GetParam().write(*file, path);
  }
  auto file = OpenOrFail(path);  // a later start
  EXPECT_EQ(file->ReadAll(), GetParam().expected);
}

// Overwrites bytes at offset, as a torn write or a bad disk would.
void Scribble(const fs::path& path, size_t offset, const std::string& bytes) {
  std::string all = ReadBytes(path);
  // Replaces as many bytes as it inserts, so the file keeps its length as long as the range lies
  // inside it. An offset past the end throws.
  all.replace(offset, bytes.size(), bytes);
  WriteBytes(path, all);
}

INSTANTIATE_TEST_SUITE_P(
    Crashes, HeldWritesFileCases,
    ::testing::Values(
        FileCase{"a new file holds nothing", [](HeldWritesFile&, const fs::path&) {}, {}},
        FileCase{"records come back in order, keys exactly, with the extreme values",
                 [](HeldWritesFile& file, const fs::path&) {
                   // A repeated key stays as two records and an empty key is valid. The lowest
                   // value is written as a subtraction because 2147483648 does not fit an int.
                   Append(file, 3, {{"cash", 5}, {"", -2147483647 - 1}, {"it's \"x\"", 2147483647}, {"cash", 6}});
                 },
                 {{3, "cash", 5}, {3, "", -2147483647 - 1}, {3, "it's \"x\"", 2147483647}, {3, "cash", 6}}},
        FileCase{"a damaged record ends its region",
                 [](HeldWritesFile& file, const fs::path& path) {
                   Append(file, 2, {{"cash", 1}, {"bestWave", 2}, {"st", 3}});
                   // A record takes 15 bytes plus its key, so "cash" fills 19, and a key starts 11
                   // bytes into its record. Byte 30 of the region is therefore the first letter of
                   // "bestWave". The third record is undamaged but is lost too, since reading
                   // stops at the first bad one.
                   Scribble(path, kRegions + 15 + 4 + 11, "X");  // inside the second record's key
                 },
                 {{2, "cash", 1}}},
        FileCase{"a record cut short is not read",
                 [](HeldWritesFile& file, const fs::path& path) {
                   Append(file, 2, {{"cash", 1}, {"bestWave", 2}});
                   // The second record is 15 + 8 = 23 bytes long and covers bytes 19 to 41 of the
                   // region, so this overwrites bytes 40 and 41.
                   Scribble(path, kRegions + 15 + 4 + 15 + 8 - 2, std::string(2, '\0'));  // its checksum's end
                 },
                 {{2, "cash", 1}}},
        FileCase{"a later epoch's records end where an older epoch's stale tail begins",
                 [](HeldWritesFile& file, const fs::path&) {
                   // Epochs 1 and 3 share a region: 3 wrote over the start of 1's records.
                   Append(file, 1, {{"cash", 10}, {"bestWave", 11}, {"st", 12}});
                   Append(file, 2, {{"t0", 20}});
                   // This record is as long as epoch 1's first one, so epoch 1's "bestWave"
                   // follows it directly and is still whole. Only its epoch number shows that it
                   // is stale.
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
      // Test names may not hold spaces or punctuation, so "a new file holds nothing" becomes
      // "a_new_file_holds_nothing". Two cases must not end up with the same name.
      std::string name = param.param.name;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(HeldWritesFile, RefusesWhatDoesNotFitAndOneSecondUserOfTheFile) {
  TempDir dir;
  const fs::path path = dir.path / "save.db-held";
  auto file = OpenOrFail(path);
  // Both regions have their full size from the first opening, before anything is appended.
  EXPECT_EQ(fs::file_size(path), HeldWritesFile::kHeaderBytes + 2 * HeldWritesFile::kRegionBytes);
  EXPECT_FALSE(file->Append(std::string(HeldWritesFile::kMaxKeyBytes + 1, 'k'), 1));
  int appended = 0;
  while (file->Append("cash", appended)) ++appended;
  // A full region refuses, leaving the caller to write to the store itself.
  EXPECT_EQ(appended, static_cast<int>(HeldWritesFile::kRegionBytes / (15 + 4)));
  // The refused long key and the refused last write are not counted.
  EXPECT_EQ(file->RecordsInEpoch(), appended);
  EXPECT_EQ(file->ReadAll().size(), static_cast<size_t>(appended));

  // The first file object is still open here, which is what makes this opening fail.
  HeldWritesFile::Opening second = HeldWritesFile::Open(path.string(), kStoreId);
  EXPECT_EQ(second.file, nullptr);
  EXPECT_NE(second.error.find("another copy of the game"), std::string::npos) << second.error;
}

// Which files a store takes as its own: only those it made, or ones that hold nothing.
TEST(HeldWritesFile, OpensOnlyAFileOfItsOwnStoreOrOneThatHoldsNothing) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    std::string foreign;  // empty: opens, and keeps the records it holds
  };
  // Makes a file that the given store has opened and written one record to, then closes it on
  // leaving the inner lambda.
  auto withRecord = [](uint32_t storeId) {
    return [storeId](const fs::path& path) {
      auto file = OpenOrFail(path, storeId);
      Append(*file, 3, {{"cash", 12}});
    };
  };
  const std::vector<Case> cases = {
      {"no file", [](const fs::path&) {}, ""},
      {"an empty file", [](const fs::path& path) { WriteBytes(path, ""); }, ""},
      {"zeros, as a crash before its header leaves", [](const fs::path& path) { WriteBytes(path, std::string(9000, '\0')); }, ""},
      {"its own store's records", withRecord(kStoreId), ""},
      {"another store's records", withRecord(kStoreId + 1), "it belongs to another save (store " + std::to_string(kStoreId + 1)},
      {"records of the format without a header",
       [](const fs::path& path) { WriteBytes(path, "\xB7\x04\x00\x03\x00\x00\x00\x0c\x00\x00\x00cash" + std::string(100, '\0')); },
       "it does not start with a held-writes header"},
      {"a header with a damaged id",
       [&](const fs::path& path) {
         withRecord(kStoreId)(path);
         // Changes one byte of a header that was valid until then, leaving the record alone.
         Scribble(path, 17, "\x01");
       },
       "its header is damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path path = dir.path / "save.db-held";
    c.make(path);
    const std::string before = ReadBytes(path);
    HeldWritesFile::Opening opening = HeldWritesFile::Open(path.string(), kStoreId);
    if (!c.foreign.empty()) {
      EXPECT_EQ(opening.file, nullptr);
      // Compares only the start of the message, so the wording after the store number is free to
      // change.
      EXPECT_EQ(opening.foreign.rfind(c.foreign, 0), 0u) << opening.foreign;
      EXPECT_EQ(ReadBytes(path), before);  // refused without a byte written
      continue;
    }
    ASSERT_NE(opening.file, nullptr) << opening.error << opening.foreign;
    // Just one of the accepted files holds a record; the others must open as empty, not as
    // damaged.
    EXPECT_EQ(opening.file->ReadAll().size(), c.what == std::string("its own store's records") ? 1u : 0u);
    // Released first, or the next opening would be refused for a second user.
    opening.file.reset();
    EXPECT_NE(OpenOrFail(path), nullptr);  // and it carries the store's header from now on
    // The file from the line above is already closed, so what refuses this opening is the store id
    // in the header.
    EXPECT_EQ(HeldWritesFile::Open(path.string(), kStoreId + 1).file, nullptr);
  }
}

}  // namespace
