/*
 * Decodes a WAV file held in memory into a mono float clip. DecodeWavClip has SDL parse the bytes,
 * ToMonoFloat walks the interleaved frames, and SampleAt reads each sample in the format SDL
 * reports. Failures detected here leave through Fail, which throws.
 */
#include "platform/sdl/sdl_wav_loader.h"

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "platform/log.h"

namespace {
[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
  throw std::runtime_error(Log::ShortenPath(path) + ": " + reason);
}

// One sample of format at bytes as a float in [-1, 1] (float files may go past it).
float SampleAt(const Uint8* bytes, SDL_AudioFormat format) {
  const bool big = SDL_AUDIO_ISBIGENDIAN(format);
  // Builds the value from its least significant byte up, whatever the host's byte order:
  // big-endian bytes 12 34 (hex) give 0x1234.
  auto word = [&](int size) {
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) value |= uint32_t{bytes[big ? size - 1 - i : i]} << (8 * i);
    return value;
  };
  switch (SDL_AUDIO_BITSIZE(format)) {
    // Unsigned samples are centred on 128, so 0 maps to -1 and 128 to silence.
    case 8: return SDL_AUDIO_ISSIGNED(format) ? static_cast<int8_t>(bytes[0]) / 128.0f : (bytes[0] - 128) / 128.0f;
    case 16: return static_cast<int16_t>(word(2)) / 32768.0f;
    case 32:
      if (SDL_AUDIO_ISFLOAT(format)) {
        const uint32_t raw = word(4);
        float value;
        std::memcpy(&value, &raw, sizeof value);
        return value;
      }
      // Divided as a double, since a float cannot hold every 32-bit integer exactly.
      return static_cast<float>(static_cast<int32_t>(word(4)) / 2147483648.0);
    default: return 0;
  }
}

// The decoded samples as mono floats, each frame the mean of its channels, written straight
// into the clip's own buffer: no copy of the sound in another format on the way.
std::vector<float> ToMonoFloat(const SDL_AudioSpec& spec, const Uint8* data, Uint32 lengthBytes, const std::string& path) {
  const int bits = SDL_AUDIO_BITSIZE(spec.format);
  // Checked up front because SampleAt returns 0 for other sizes, which would pass as silence.
  if (bits != 8 && bits != 16 && bits != 32) Fail(path, "samples of " + std::to_string(bits) + " bits cannot be read");
  const size_t sampleBytes = static_cast<size_t>(bits / 8);
  const size_t frameBytes = sampleBytes * spec.channels;
  // The division drops an incomplete last frame: 10 bytes of 16-bit stereo make two frames.
  std::vector<float> samples(lengthBytes / frameBytes);
  for (size_t frame = 0; frame < samples.size(); ++frame) {
    float sum = 0;
    for (int channel = 0; channel < spec.channels; ++channel)
      sum += SampleAt(data + frame * frameBytes + static_cast<size_t>(channel) * sampleBytes, spec.format);
    samples[frame] = sum / spec.channels;
  }
  return samples;
}
}  // namespace

AudioClip DecodeWavClip(const std::vector<uint8_t>& bytes, const std::string& path) {
  if (bytes.empty()) Fail(path, "empty file");
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) Fail(path, SDL_GetError());
  SDL_AudioSpec spec{};
  Uint8* data = nullptr;
  Uint32 lengthBytes = 0;
  // The 1 makes SDL close rw, on failure too.
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &data, &lengthBytes)) Fail(path, SDL_GetError());
  // Frees SDL's buffer even when ToMonoFloat throws.
  std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> owned(data, &SDL_FreeWAV);
  // ToMonoFloat divides by the channel count, so zero must stop here.
  if (spec.freq <= 0 || spec.channels == 0) Fail(path, "no sample rate or channels");

  AudioClip clip;
  clip.name = std::filesystem::path(path).stem().string();
  clip.sampleRateHz = spec.freq;
  clip.samples = ToMonoFloat(spec, data, lengthBytes, path);
  return clip;
}
