#pragma once
// What a WAV file's header says about the sound in it, read from a few chunk headers at the
// start of the file without reading its samples: enough to tell how much memory the sound
// takes once decoded, before anything is decoded. Stateless; used by Audio::LoadClip.

#include <cstdint>
#include <optional>
#include <string>

struct WavInfo {
  uint16_t formatTag = 0;  // 1 PCM, 3 float, 2 and 0x11 ADPCM, 6 and 7 companded, 0xFFFE extensible
  uint16_t channels = 0;
  uint16_t bitsPerSample = 0;
  uint32_t sampleRateHz = 0;
  uint64_t dataBytes = 0;  // the data chunk's length as its header gives it

  // Frames (one sample of every channel) the data holds; ADPCM's 4 bits a sample included.
  uint64_t Frames() const;
  double LengthSeconds() const { return sampleRateHz ? static_cast<double>(Frames()) / sampleRateHz : 0; }
};

// The header of the WAV file at path, or nothing when the file does not start like one
// (the decoder then says what is wrong with it).
std::optional<WavInfo> ReadWavInfo(const std::string& path);
