#include "platform/sdl/sdl_wav_loader.h"

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

namespace {
[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
  throw std::runtime_error(path + ": " + reason);
}

// Runs the decoded samples through an SDL audio stream to float, one channel, same rate.
std::vector<float> ToMonoFloat(const SDL_AudioSpec& spec, Uint8* data, Uint32 lengthBytes, const std::string& path) {
  std::unique_ptr<SDL_AudioStream, decltype(&SDL_FreeAudioStream)> stream(
      SDL_NewAudioStream(spec.format, spec.channels, spec.freq, AUDIO_F32SYS, 1, spec.freq), &SDL_FreeAudioStream);
  if (!stream) Fail(path, std::string("cannot convert its format: ") + SDL_GetError());
  if (SDL_AudioStreamPut(stream.get(), data, static_cast<int>(lengthBytes)) != 0 ||
      SDL_AudioStreamFlush(stream.get()) != 0) {
    Fail(path, std::string("cannot convert its samples: ") + SDL_GetError());
  }
  std::vector<float> samples(static_cast<size_t>(SDL_AudioStreamAvailable(stream.get())) / sizeof(float));
  const int bytes = static_cast<int>(samples.size() * sizeof(float));
  if (bytes > 0 && SDL_AudioStreamGet(stream.get(), samples.data(), bytes) != bytes) {
    Fail(path, std::string("cannot convert its samples: ") + SDL_GetError());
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
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &data, &lengthBytes)) Fail(path, SDL_GetError());
  std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> owned(data, &SDL_FreeWAV);
  if (spec.freq <= 0 || spec.channels == 0) Fail(path, "no sample rate or channels");

  AudioClip clip;
  clip.name = std::filesystem::path(path).stem().string();
  clip.sampleRateHz = spec.freq;
  clip.samples = ToMonoFloat(spec, data, lengthBytes, path);
  return clip;
}
