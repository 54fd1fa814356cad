#pragma once
// The save file's "-held" companion: writes that arrive while the background checkpoint
// restarts the write-ahead log, a few milliseconds during which SQLite would make them
// wait. They are appended here instead (one small write to a block already on disk, as
// durable against a crash of the game as a commit to the log), read from memory, and
// folded into the store by the next write that finds the log free again.
//
// Each record carries its epoch: the fold that takes a set of records into the store
// also writes their epoch into the store (its user_version), so a record whose epoch the
// store has reached is already in it. Epochs alternate between two regions of the file,
// so the records of the epoch last folded stay whole until the checkpoint after that fold
// has synced the store's log, and a power cut can never leave the store without them and
// without their records both.
//
// Records are checksummed and read up to the first that does not read whole, or that
// belongs to an older epoch than the first in its region; zeros are never a record.
//
// The file opens with a header that names the store it belongs to (its random id), so the
// records of a file left beside another save, or copied in from one, are never taken for
// this store's: Open refuses such a file, and its caller sets it aside.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class HeldWritesFile {
 public:
  struct Record {
    uint32_t epoch = 0;
    std::string key;
    int32_t value = 0;
    bool operator==(const Record&) const = default;
  };

  // Each region takes about 1,400 records of a short key: several times what arrives
  // during one restart of the log even in a burst of writes without gaps.
  static constexpr size_t kRegionBytes = 64 * 1024;
  static constexpr size_t kMaxKeyBytes = 1024;
  // The header's block, before the two regions.
  static constexpr size_t kHeaderBytes = 4096;

  struct Opening {
    std::unique_ptr<HeldWritesFile> file;
    std::string error;    // why it could not be opened, when file is null
    std::string foreign;  // when file is null: why the file at path is not this store's
  };

  // Opens or creates the file at path for the store whose id is storeId (never 0), and
  // makes the header and both regions take up blocks on disk. A new file, or one of zeros
  // (a crash before anything was written), gets the header. No file when it cannot be
  // opened, when another program (another copy of the game) holds it, or when it already
  // holds data without this store's header (foreign says what it holds).
  static Opening Open(const std::string& path, uint32_t storeId);
  ~HeldWritesFile();
  HeldWritesFile(const HeldWritesFile&) = delete;
  HeldWritesFile& operator=(const HeldWritesFile&) = delete;

  // Every record that reads whole, the older epoch's region first, in the order written.
  std::vector<Record> ReadAll() const;

  // New records belong to epoch, written from the start of its region.
  void StartEpoch(uint32_t epoch);
  uint32_t Epoch() const { return epoch_; }
  // Records appended since StartEpoch.
  int RecordsInEpoch() const { return records_; }
  // False when the region is full, the key too long or the write fails: the caller must
  // then write to the store itself.
  bool Append(std::string_view key, int32_t value);

 private:
  explicit HeldWritesFile(int fd);

  int fd_;
  uint32_t epoch_ = 1;
  size_t offset_ = 0;  // within the epoch's region
  int records_ = 0;
};
