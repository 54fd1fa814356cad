/*
 * Keeps the process's one decoder and reads asset files whole for it. Install has to run before
 * Current, which throws instead of returning null. ReadAssetFile needs no decoder; it reports each
 * refusal through Fail, so its messages start with the shortened path.
 */
#include "platform/asset_decoder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "platform/log.h"

namespace {
std::shared_ptr<AssetDecoder>& Installed() {
  static std::shared_ptr<AssetDecoder> decoder;
  return decoder;
}

[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
  throw std::runtime_error(Log::ShortenPath(path) + ": " + reason);
}
}  // namespace

std::shared_ptr<AssetDecoder> AssetDecoders::Install(std::shared_ptr<AssetDecoder> decoder) {
  // The exchange hands the old decoder back, so a caller can put it in again later.
  return std::exchange(Installed(), std::move(decoder));
}

AssetDecoder& AssetDecoders::Current() {
  if (!Installed()) throw std::logic_error("no asset decoder installed: the application installs the backend's before loading content");
  return *Installed();
}

std::vector<uint8_t> ReadAssetFile(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) Fail(path, "no such file");
  if (!std::filesystem::is_regular_file(status)) Fail(path, "not a regular file");
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error) Fail(path, "cannot read its size: " + error.message());
  if (size == 0) Fail(path, "empty file");
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (size > kMaxAssetFileBytes) {
    Fail(path, "file of " + std::to_string(size) + " bytes is larger than the " + std::to_string(kMaxAssetFileBytes >> 20) +
                   " MiB an asset may be");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(path, std::string("cannot open: ") + std::strerror(errno));
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A file that shrank after its size was taken gives a short count; one that grew is read only up
  // to the old size.
  if (static_cast<uintmax_t>(in.gcount()) != size) Fail(path, "read error (the file changed while it was read)");
  return bytes;
}
