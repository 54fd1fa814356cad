/*
 * Reads a WAV file's chunk headers in order until it has both the format fields and the length of
 * the sample data. ReadWavInfo checks the RIFF/WAVE start, fills a WavInfo from the "fmt " chunk,
 * skips other chunks and returns at "data" without reading the samples. Frames then derives the
 * length from those fields alone.
 */
#include "platform/audio/wav_info.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace {

// Assembles the bytes low first, whatever the host's byte order; each is widened before its shift
// so the top byte cannot reach a sign bit.
uint32_t Get32(const unsigned char* at) {
  return uint32_t{at[0]} | (uint32_t{at[1]} << 8) | (uint32_t{at[2]} << 16) | (uint32_t{at[3]} << 24);
}
uint16_t Get16(const unsigned char* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

// More chunks than any WAV file has before its data: a file of tiny chunks ends the search.
constexpr int kMaxChunks = 64;

}  // namespace

// With 4 bits and one channel, 1000 bytes give 8000 / 4 = 2000 frames. A bit depth of 0 counts as
// 16, which also keeps the divisor above zero.
uint64_t WavInfo::Frames() const {
  if (channels == 0) return 0;
  const uint64_t bits = bitsPerSample > 0 ? bitsPerSample : 16;
  return dataBytes * 8 / (bits * channels);
}

std::optional<WavInfo> ReadWavInfo(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char riff[12];
  if (!in.read(reinterpret_cast<char*>(riff), sizeof riff)) return std::nullopt;
  if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) return std::nullopt;
  WavInfo info;
  bool haveFormat = false;
  for (int chunk = 0; chunk < kMaxChunks; ++chunk) {
    unsigned char header[8];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
    const uint32_t size = Get32(header + 4);
    if (std::memcmp(header, "fmt ", 4) == 0) {
      unsigned char format[16];
      if (size < sizeof format || !in.read(reinterpret_cast<char*>(format), sizeof format)) return std::nullopt;
      info.formatTag = Get16(format);
      info.channels = Get16(format + 2);
      info.sampleRateHz = Get32(format + 4);
      info.bitsPerSample = Get16(format + 14);
      haveFormat = true;
      // Skips what is left of a longer format chunk, plus the pad byte of an odd one: size 18
      // skips 2, size 16 none.
      in.seekg(static_cast<std::streamoff>(size - sizeof format + (size & 1)), std::ios::cur);
    } else if (std::memcmp(header, "data", 4) == 0) {
      if (!haveFormat) return std::nullopt;
      info.dataBytes = size;
      return info;
    } else {
      in.seekg(static_cast<std::streamoff>(size) + (size & 1), std::ios::cur);  // chunks are padded to even sizes
    }
    if (!in) return std::nullopt;
  }
  return std::nullopt;
}
