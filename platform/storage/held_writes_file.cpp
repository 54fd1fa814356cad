/*
 * Keeps a fixed-size file of checksummed records in two regions behind a header block. Open locks
 * the file, checks whose it is, fills in what is missing and hands out the object that owns the
 * descriptor. StartEpoch rewinds the write position, Append puts each record there, and ReadAll
 * parses both regions from disk. The epoch and position live only in memory and ReadAll does not
 * restore them, so a caller reads what is left and calls StartEpoch before its first Append, or
 * new records overwrite old ones.
 */
#include "platform/storage/held_writes_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// A record: magic, key length (2 bytes), epoch (4), value (4), key, checksum (4);
// little-endian.
constexpr unsigned char kMagic = 0xB7;
// 1 + 2 + 4 + 4 = 11, which puts the epoch at byte 3, the value at 7 and the key at 11.
constexpr size_t kRecordHeaderBytes = 11;
constexpr size_t kChecksumBytes = 4;
// The file's header: its magic, the store's id (4), a checksum of both (4).
constexpr char kFileMagic[16] = "popwave-held-v2";
constexpr size_t kFileHeaderUsed = sizeof kFileMagic + 8;

uint32_t Checksum(const unsigned char* bytes, size_t size) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

void Put32(unsigned char* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t Get32(const unsigned char* at) {
  return uint32_t{at[0]} | (uint32_t{at[1]} << 8) | (uint32_t{at[2]} << 16) | (uint32_t{at[3]} << 24);
}

// The records at the start of one region that read whole and share the first one's epoch.
void ReadRegion(const unsigned char* region, size_t size, std::vector<HeldWritesFile::Record>& into) {
  size_t at = 0;
  uint32_t regionEpoch = 0;
  while (at + kRecordHeaderBytes + kChecksumBytes <= size && region[at] == kMagic) {
    const size_t keyBytes = size_t{region[at + 1]} | (size_t{region[at + 2]} << 8);
    const size_t recordBytes = kRecordHeaderBytes + keyBytes + kChecksumBytes;
    // The length comes from disk, so it is held against the region before the checksum, which sits
    // after the key, is read.
    if (keyBytes > HeldWritesFile::kMaxKeyBytes || at + recordBytes > size) return;
    if (Checksum(region + at, recordBytes - kChecksumBytes) != Get32(region + at + recordBytes - kChecksumBytes)) return;
    const uint32_t epoch = Get32(region + at + 3);
    // Example: epoch 5 writes three records over ten of epoch 3 of the same size; the fourth still
    // reads whole, and only its epoch ends the region here.
    if (regionEpoch != 0 && epoch != regionEpoch) return;  // a stale tail of an older epoch
    regionEpoch = epoch;
    into.push_back({epoch, std::string(reinterpret_cast<const char*>(region + at + kRecordHeaderBytes), keyBytes),
                    static_cast<int32_t>(Get32(region + at + 7))});
    at += recordBytes;
  }
}

std::vector<unsigned char> FileHeader(uint32_t storeId) {
  std::vector<unsigned char> header(kFileHeaderUsed, 0);
  std::memcpy(header.data(), kFileMagic, sizeof kFileMagic);
  Put32(header.data() + sizeof kFileMagic, storeId);
  Put32(header.data() + sizeof kFileMagic + 4, Checksum(header.data(), sizeof kFileMagic + 4));
  return header;
}

// What the file at fd holds before this store writes to it: nothing (zeros, or no bytes),
// this store's header, or something else (the reason, for the log).
enum class Found { Nothing, Ours, Foreign };
Found Inspect(int fd, uint32_t storeId, std::string& foreign) {
  // Room for the whole file, 4096 + 2 * 65536 = 135168 bytes, so that data in either region
  // without a header counts as foreign and is not overwritten.
  std::vector<unsigned char> bytes(HeldWritesFile::kHeaderBytes + 2 * HeldWritesFile::kRegionBytes);
  const ssize_t read = ::pread(fd, bytes.data(), bytes.size(), 0);
  if (read <= 0) return Found::Nothing;
  bytes.resize(static_cast<size_t>(read));
  if (bytes.size() >= kFileHeaderUsed && std::memcmp(bytes.data(), kFileMagic, sizeof kFileMagic) == 0) {
    const uint32_t id = Get32(bytes.data() + sizeof kFileMagic);
    // Checked before the id is compared, so that a damaged id is reported as damage and not as
    // another save's.
    if (Get32(bytes.data() + sizeof kFileMagic + 4) != Checksum(bytes.data(), sizeof kFileMagic + 4)) {
      foreign = "its header is damaged";
      return Found::Foreign;
    }
    if (id == storeId) return Found::Ours;
    foreign = "it belongs to another save (store " + std::to_string(id) + ", this one is " + std::to_string(storeId) + ")";
    return Found::Foreign;
  }
  if (std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b == 0; })) return Found::Nothing;
  foreign = "it does not start with a held-writes header";
  return Found::Foreign;
}

}  // namespace

HeldWritesFile::Opening HeldWritesFile::Open(const std::string& path, uint32_t storeId) {
  Opening opening;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    opening.error = std::string("cannot open '") + path + "': " + std::strerror(errno);
    return opening;
  }
  // Taken before the file is inspected, so two copies cannot both find it empty and write their
  // headers. The lock lasts until the descriptor is closed.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    opening.error = "'" + path + "' is in use by another copy of the game";
    ::close(fd);
    return opening;
  }
  const Found found = Inspect(fd, storeId, opening.foreign);
  if (found == Found::Foreign) {
    ::close(fd);
    return opening;
  }
  // The header and zeros to the full size, on disk now: a write that had to allocate a
  // block would wait for the file system's journal, and records are written while a
  // checkpoint syncs.
  const std::vector<unsigned char> header = FileHeader(storeId);
  bool ok = found == Found::Ours ||
            ::pwrite(fd, header.data(), header.size(), 0) == static_cast<ssize_t>(header.size());
  struct stat info {};
  const off_t wanted = static_cast<off_t>(kHeaderBytes + 2 * kRegionBytes);
  if (ok && ::fstat(fd, &info) == 0 && info.st_size < wanted) {
    // Only the missing end is zeroed: a file of 5000 bytes gets zeros from 5000 on and keeps the
    // records before that.
    const off_t from = std::max<off_t>(info.st_size, static_cast<off_t>(header.size()));
    const std::vector<char> zeros(static_cast<size_t>(wanted - from), 0);
    ok = ::pwrite(fd, zeros.data(), zeros.size(), from) == static_cast<ssize_t>(zeros.size());
  }
  if (!ok) {
    opening.error = std::string("cannot write '") + path + "': " + std::strerror(errno);
    ::close(fd);
    return opening;
  }
  ::fdatasync(fd);
  // The constructor is private, out of reach of make_unique. From here the object owns fd and
  // closes it.
  opening.file.reset(new HeldWritesFile(fd));
  return opening;
}

HeldWritesFile::HeldWritesFile(int fd) : fd_(fd) {}

HeldWritesFile::~HeldWritesFile() { ::close(fd_); }

std::vector<HeldWritesFile::Record> HeldWritesFile::ReadAll() const {
  std::vector<unsigned char> bytes(2 * kRegionBytes);
  ssize_t read = ::pread(fd_, bytes.data(), bytes.size(), static_cast<off_t>(kHeaderBytes));
  if (read < 0) return {};
  bytes.resize(static_cast<size_t>(read));
  std::vector<Record> regions[2];
  for (size_t region = 0; region < 2 && region * kRegionBytes < bytes.size(); ++region) {
    const size_t size = std::min(kRegionBytes, bytes.size() - region * kRegionBytes);
    ReadRegion(bytes.data() + region * kRegionBytes, size, regions[region]);
  }
  // Epochs only grow, so the region whose records carry the smaller one was written first.
  if (!regions[0].empty() && !regions[1].empty() && regions[1].front().epoch < regions[0].front().epoch) {
    std::swap(regions[0], regions[1]);
  }
  std::vector<Record> all = std::move(regions[0]);
  all.insert(all.end(), regions[1].begin(), regions[1].end());
  return all;
}

// Writes nothing: the region's old records stay on disk until Append covers them. The region
// follows from the epoch's parity, so epochs must go up by one to spare the previous epoch's
// records.
void HeldWritesFile::StartEpoch(uint32_t epoch) {
  epoch_ = epoch;
  offset_ = 0;
  records_ = 0;
}

bool HeldWritesFile::Append(std::string_view key, int32_t value) {
  const size_t recordBytes = kRecordHeaderBytes + key.size() + kChecksumBytes;
  // The key's limit also keeps the record within the buffer below, 11 + 1024 + 4 = 1039 bytes.
  if (key.size() > kMaxKeyBytes || offset_ + recordBytes > kRegionBytes) return false;
  unsigned char record[kRecordHeaderBytes + kMaxKeyBytes + kChecksumBytes];
  record[0] = kMagic;
  record[1] = static_cast<unsigned char>(key.size());
  record[2] = static_cast<unsigned char>(key.size() >> 8);
  Put32(record + 3, epoch_);
  Put32(record + 7, static_cast<uint32_t>(value));
  if (!key.empty()) std::memcpy(record + kRecordHeaderBytes, key.data(), key.size());
  Put32(record + kRecordHeaderBytes + key.size(), Checksum(record, kRecordHeaderBytes + key.size()));
  // Odd epochs use the second region: epoch 7 at offset 30 writes at 4096 + 65536 + 30 = 69662.
  const off_t at = static_cast<off_t>(kHeaderBytes + (epoch_ % 2) * kRegionBytes + offset_);
  // On failure the offset stays put, so the next Append writes over whatever part of this record
  // arrived.
  if (::pwrite(fd_, record, recordBytes, at) != static_cast<ssize_t>(recordBytes)) return false;
  offset_ += recordBytes;
  ++records_;
  return true;
}
