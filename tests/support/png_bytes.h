#pragma once
// PNG files built byte by byte for the image tests: a tiny opaque red image, whole or with
// its pixel data's checksum wrong (which libpng reports by printing to stderr).

#include <cstdint>
#include <string>
#include <vector>

namespace png_bytes {

inline uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

inline std::string Be32(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

inline std::string Chunk(const std::string& type, const std::string& data) {
  return Be32(static_cast<uint32_t>(data.size())) + type + data + Be32(Crc32(type + data));
}

// A 2 x 2 opaque red PNG, its pixels in one stored deflate block; when damaged, the
// pixel data's Adler-32 is wrong.
inline std::string RedPng(bool damaged) {
  std::string rows;
  for (int y = 0; y < 2; ++y) rows += std::string("\0\xff\x00\x00\xff\xff\x00\x00\xff", 9);  // filter 0, two red pixels
  uint32_t a = 1, b = 0;
  for (unsigned char c : rows) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  const uint16_t size = static_cast<uint16_t>(rows.size());
  const std::string zlib = std::string("\x78\x01\x01", 3) + static_cast<char>(size & 0xff) + static_cast<char>(size >> 8) +
                           static_cast<char>(~size & 0xff) + static_cast<char>((~size >> 8) & 0xff) + rows +
                           Be32(((b << 16) | a) ^ (damaged ? 0x00010000u : 0));
  const std::string header = Be32(2) + Be32(2) + std::string("\x08\x06\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", zlib) + Chunk("IEND", "");
}

inline std::vector<uint8_t> RedPngBytes(bool damaged) {
  const std::string png = RedPng(damaged);
  return {png.begin(), png.end()};
}

}  // namespace png_bytes
