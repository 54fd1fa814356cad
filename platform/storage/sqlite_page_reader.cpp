#include "platform/storage/sqlite_page_reader.h"

#include <algorithm>
#include <set>
#include <strings.h>
#include <utility>

// The parts of SQLite's file format read here (https://www.sqlite.org/fileformat2.html):
// the 100-byte header on page 1, b-tree pages (a header, an array of cell offsets, cells),
// table cells (payload length, rowid, payload, maybe a chain of overflow pages), records
// (a header of serial types, then the values) and the free list. Every offset and length
// is checked against the page before it is used; nothing here trusts the file.

namespace {

constexpr uint8_t kInteriorIndex = 0x02;
constexpr uint8_t kInteriorTable = 0x05;
constexpr uint8_t kLeafTable = 0x0D;
constexpr size_t kFileHeaderBytes = 100;
constexpr std::string_view kMagic{"SQLite format 3\0", 16};
// Far more than any save: a cap on the work a crafted file can ask for.
constexpr size_t kMaxTreeDepth = 40;
constexpr size_t kMaxRecordBytes = 1 << 20;

uint32_t Get16(const uint8_t* at) { return (uint32_t{at[0]} << 8) | at[1]; }
uint32_t Get32(const uint8_t* at) {
  return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | at[3];
}

// A varint of 1 to 9 bytes at data[at], within size; advances at. Nothing when cut short.
std::optional<uint64_t> ReadVarint(const uint8_t* data, size_t size, size_t& at) {
  uint64_t value = 0;
  for (int i = 0; i < 9; ++i) {
    if (at >= size) return std::nullopt;
    const uint8_t byte = data[at++];
    if (i == 8) return (value << 8) | byte;
    value = (value << 7) | (byte & 0x7F);
    if (!(byte & 0x80)) return value;
  }
  return value;
}

struct Column {
  enum class Type { Null, Integer, Real, Text, Blob } type = Type::Null;
  int64_t integer = 0;
  std::string bytes;
};

// The first columns (at most wanted) of a record, or nothing when it does not read whole.
std::optional<std::vector<Column>> ReadRecord(const std::string& payload, size_t wanted) {
  const auto* data = reinterpret_cast<const uint8_t*>(payload.data());
  size_t at = 0;
  const auto headerBytes = ReadVarint(data, payload.size(), at);
  if (!headerBytes || *headerBytes > payload.size() || *headerBytes < at) return std::nullopt;
  std::vector<uint64_t> types;
  while (at < *headerBytes && types.size() < wanted) {
    const auto type = ReadVarint(data, *headerBytes, at);
    if (!type) return std::nullopt;
    types.push_back(*type);
  }
  size_t body = static_cast<size_t>(*headerBytes);
  std::vector<Column> columns;
  for (uint64_t type : types) {
    Column column;
    static constexpr size_t kIntegerBytes[] = {0, 1, 2, 3, 4, 6, 8, 8};
    if (type >= 1 && type <= 6) {
      const size_t bytes = kIntegerBytes[type];
      if (body + bytes > payload.size()) return std::nullopt;
      uint64_t raw = 0;
      for (size_t i = 0; i < bytes; ++i) raw = (raw << 8) | data[body + i];
      const unsigned shift = static_cast<unsigned>(64 - 8 * bytes);
      column.type = Column::Type::Integer;
      column.integer = static_cast<int64_t>(raw << shift) >> shift;  // sign-extended
      body += bytes;
    } else if (type == 8 || type == 9) {
      column.type = Column::Type::Integer;
      column.integer = type == 9 ? 1 : 0;
    } else if (type == 7) {
      if (body + 8 > payload.size()) return std::nullopt;
      column.type = Column::Type::Real;
      body += 8;
    } else if (type >= 12) {
      const uint64_t bytes = (type - 12) / 2;
      if (bytes > payload.size() - body) return std::nullopt;
      column.type = type % 2 ? Column::Type::Text : Column::Type::Blob;
      column.bytes = payload.substr(body, static_cast<size_t>(bytes));
      body += static_cast<size_t>(bytes);
    } else if (type != 0) {
      return std::nullopt;  // 10 and 11 are reserved
    }
    columns.push_back(std::move(column));
  }
  return columns;
}

bool IsUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

class Database {
 public:
  explicit Database(std::string_view bytes) : bytes_(bytes) {
    if (bytes.size() < kFileHeaderBytes || bytes.substr(0, kMagic.size()) != kMagic) return;
    const auto* header = reinterpret_cast<const uint8_t*>(bytes.data());
    uint32_t pageSize = Get16(header + 16);
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return;
    pageSize_ = pageSize;
    // The reserved space at each page's end, as the header says, unless that leaves a page
    // too small to be real: then the header byte is the damage, and none is reserved.
    const uint32_t reserved = header[20];
    usable_ = pageSize - reserved >= 480 ? pageSize - reserved : pageSize;
    pageCount_ = static_cast<uint32_t>(std::min<size_t>((bytes.size() + pageSize - 1) / pageSize, UINT32_MAX));
    ReadFreeList(Get32(header + 32));
  }

  bool IsDatabase() const { return pageSize_ != 0; }
  uint32_t PageCount() const { return pageCount_; }
  bool IsFree(uint32_t page) const { return freePages_.count(page) != 0; }

  // The bytes of page number (from 1), zero-filled past the end of a file cut short, as
  // SQLite reads it; nothing for a page that does not exist.
  std::optional<std::string> Page(uint32_t number) const {
    if (number == 0 || number > pageCount_) return std::nullopt;
    const size_t start = static_cast<size_t>(number - 1) * pageSize_;
    std::string page(bytes_.substr(start, pageSize_));
    page.resize(pageSize_, '\0');
    return page;
  }

  // The table cell's payload at offset of page, its overflow chain followed; its rowid in
  // rowid. Nothing when it does not read whole.
  std::optional<std::string> Payload(const std::string& page, size_t offset, int64_t& rowid) const {
    const auto* data = reinterpret_cast<const uint8_t*>(page.data());
    size_t at = offset;
    const auto length = ReadVarint(data, page.size(), at);
    const auto id = ReadVarint(data, page.size(), at);
    if (!length || !id || *length > kMaxRecordBytes) return std::nullopt;
    rowid = static_cast<int64_t>(*id);
    const size_t total = static_cast<size_t>(*length);
    const size_t local = LocalBytes(total);
    if (at + local > page.size()) return std::nullopt;
    std::string payload = page.substr(at, local);
    if (local == total) return payload;
    if (at + local + 4 > page.size()) return std::nullopt;
    uint32_t next = Get32(data + at + local);
    std::set<uint32_t> seen;
    while (payload.size() < total) {
      if (!seen.insert(next).second) return std::nullopt;
      auto overflow = Page(next);
      if (!overflow) return std::nullopt;
      const size_t take = std::min<size_t>(total - payload.size(), usable_ - 4);
      payload += overflow->substr(4, take);
      next = Get32(reinterpret_cast<const uint8_t*>(overflow->data()));
    }
    return payload;
  }

 private:
  // How much of a table cell's payload sits on its own page.
  size_t LocalBytes(size_t total) const {
    const size_t maxLocal = usable_ - 35;
    if (total <= maxLocal) return total;
    const size_t minLocal = (usable_ - 12) * 32 / 255 - 23;
    const size_t local = minLocal + (total - minLocal) % (usable_ - 4);
    return local <= maxLocal ? local : minLocal;
  }

  void ReadFreeList(uint32_t trunk) {
    while (trunk != 0 && freePages_.insert(trunk).second) {
      auto page = Page(trunk);
      if (!page) return;
      const auto* data = reinterpret_cast<const uint8_t*>(page->data());
      const uint32_t leaves = std::min<uint32_t>(Get32(data + 4), static_cast<uint32_t>((usable_ - 8) / 4));
      for (uint32_t i = 0; i < leaves; ++i) freePages_.insert(Get32(data + 8 + 4 * i));
      trunk = Get32(data);
    }
  }

  std::string_view bytes_;
  uint32_t pageSize_ = 0;
  uint32_t usable_ = 0;
  uint32_t pageCount_ = 0;
  std::set<uint32_t> freePages_;
};

// Walks one table tree from its root, reading each leaf's cells in order.
class TreeWalk {
 public:
  TreeWalk(const Database& database, std::set<uint32_t>& claimed) : database_(database), claimed_(claimed) {}

  // True when every page and cell of the tree read whole.
  template <class Function>
  bool Walk(uint32_t root, Function&& onRow) {
    whole_ = true;
    Visit(root, 0, onRow);
    return whole_;
  }

 private:
  template <class Function>
  void Visit(uint32_t number, size_t depth, Function& onRow) {
    if (depth > kMaxTreeDepth || !claimed_.insert(number).second) {
      whole_ = false;
      return;
    }
    auto page = database_.Page(number);
    if (!page) {
      whole_ = false;
      return;
    }
    const size_t header = number == 1 ? kFileHeaderBytes : 0;
    const auto* data = reinterpret_cast<const uint8_t*>(page->data());
    const uint8_t type = data[header];
    if (type != kLeafTable && type != kInteriorTable) {
      whole_ = false;
      return;
    }
    const size_t cellArray = header + (type == kLeafTable ? 8 : 12);
    const uint32_t cells = Get16(data + header + 3);
    if (cellArray + 2 * size_t{cells} > page->size()) whole_ = false;
    for (uint32_t i = 0; i < cells && cellArray + 2 * i + 2 <= page->size(); ++i) {
      const size_t offset = Get16(data + cellArray + 2 * i);
      if (offset < cellArray || offset >= page->size()) {
        whole_ = false;
        continue;
      }
      if (type == kInteriorTable) {
        if (offset + 4 > page->size()) {
          whole_ = false;
          continue;
        }
        Visit(Get32(data + offset), depth + 1, onRow);
        continue;
      }
      int64_t rowid = 0;
      auto payload = database_.Payload(*page, offset, rowid);
      if (!payload) {
        whole_ = false;
        continue;
      }
      onRow(*payload, rowid);
    }
    if (type == kInteriorTable) Visit(Get32(data + header + 8), depth + 1, onRow);
  }

  const Database& database_;
  std::set<uint32_t>& claimed_;
  bool whole_ = true;
};

// Adds the pages of the tree (table or index) rooted at number to pages, without reading its
// cells' payloads: they belong to another object of the schema.
void ClaimTree(const Database& database, uint32_t number, std::set<uint32_t>& pages, size_t depth = 0) {
  if (depth > kMaxTreeDepth || !pages.insert(number).second) return;
  auto page = database.Page(number);
  if (!page) return;
  const size_t header = number == 1 ? kFileHeaderBytes : 0;
  const auto* data = reinterpret_cast<const uint8_t*>(page->data());
  const uint8_t type = data[header];
  if (type != kInteriorTable && type != kInteriorIndex) return;
  const size_t cellArray = header + 12;
  const uint32_t cells = Get16(data + header + 3);
  for (uint32_t i = 0; i < cells && cellArray + 2 * i + 2 <= page->size(); ++i) {
    const size_t offset = Get16(data + cellArray + 2 * i);
    if (offset >= cellArray && offset + 4 <= page->size()) ClaimTree(database, Get32(data + offset), pages, depth + 1);
  }
  ClaimTree(database, Get32(data + header + 8), pages, depth + 1);
}

std::optional<PageRow> RowOf(const std::string& payload, int64_t rowid, bool loose) {
  auto columns = ReadRecord(payload, 2);
  if (!columns || columns->empty()) return std::nullopt;
  PageRow row;
  row.rowid = rowid;
  row.loose = loose;
  if ((*columns)[0].type == Column::Type::Text && IsUtf8((*columns)[0].bytes)) row.key = (*columns)[0].bytes;
  if (columns->size() > 1 && (*columns)[1].type == Column::Type::Integer) row.value = (*columns)[1].integer;
  return row;
}

struct SchemaEntry {
  std::string type, name;
  int64_t rootPage = 0;
};

}  // namespace

PageScan ReadTableRows(std::string_view fileBytes, std::string_view table) {
  PageScan scan;
  const Database database(fileBytes);
  if (!database.IsDatabase()) return scan;
  scan.isDatabase = true;

  std::set<uint32_t> claimed;  // pages that belong to some tree
  std::vector<SchemaEntry> schema;
  const bool schemaWhole = TreeWalk(database, claimed).Walk(1, [&](const std::string& payload, int64_t) {
    auto columns = ReadRecord(payload, 4);
    if (!columns || columns->size() < 4 || (*columns)[3].type != Column::Type::Integer) return;
    schema.push_back({(*columns)[0].bytes, (*columns)[1].bytes, (*columns)[3].integer});
  });
  scan.damaged = !schemaWhole;

  std::optional<uint32_t> root;
  for (const SchemaEntry& entry : schema) {
    const bool ours = entry.type == "table" && entry.name.size() == table.size() &&
                      strncasecmp(entry.name.data(), table.data(), table.size()) == 0;
    if (ours && entry.rootPage > 1 && entry.rootPage <= UINT32_MAX) root = static_cast<uint32_t>(entry.rootPage);
  }
  // Every other tree's pages are claimed first, so that none of them is read as loose.
  for (const SchemaEntry& entry : schema) {
    if (entry.rootPage <= 1 || entry.rootPage > UINT32_MAX || (root && entry.rootPage == *root)) continue;
    std::set<uint32_t> pages;
    ClaimTree(database, static_cast<uint32_t>(entry.rootPage), pages);
    claimed.insert(pages.begin(), pages.end());
  }
  scan.tableFound = root.has_value();
  if (schemaWhole && !root) return scan;  // a whole schema without the table: nothing is ours

  std::vector<PageRow> treeRows;
  if (root) {
    const bool treeWhole = TreeWalk(database, claimed).Walk(*root, [&](const std::string& payload, int64_t rowid) {
      if (auto row = RowOf(payload, rowid, false)) treeRows.push_back(std::move(*row));
    });
    scan.damaged = scan.damaged || !treeWhole;
  }
  if (scan.damaged) {
    for (uint32_t number = 2; number <= database.PageCount(); ++number) {
      if (claimed.count(number) || database.IsFree(number)) continue;
      auto page = database.Page(number);
      if (!page || static_cast<uint8_t>((*page)[0]) != kLeafTable) continue;
      std::set<uint32_t> own;
      TreeWalk(database, own).Walk(number, [&](const std::string& payload, int64_t rowid) {
        if (auto row = RowOf(payload, rowid, true)) scan.rows.push_back(std::move(*row));
      });
    }
  }
  scan.rows.insert(scan.rows.end(), std::make_move_iterator(treeRows.begin()), std::make_move_iterator(treeRows.end()));
  return scan;
}
