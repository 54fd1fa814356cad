#include "platform/sdl/sdl_audio_output.h"

#include <SDL.h>

#include <cstring>
#include <utility>

#include "platform/log.h"

namespace {
// About 10 ms at 48 kHz: short enough that a pop starts with the touch that caused it.
constexpr Uint16 kBufferFrames = 512;
}  // namespace

std::atomic<bool> SdlAudioOutput::warnedSilent{false};

SdlAudioOutput::SdlAudioOutput(std::string name) : deviceName(std::move(name)) {}

SdlAudioOutput::~SdlAudioOutput() { Close(); }

void SdlAudioOutput::Open(AudioFeed& target, AudioFormat requested) {
  Close();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    WarnSilent(SDL_GetError());
    return;
  }
  subsystemStarted = true;
  feed = &target;

  SDL_AudioSpec want{};
  want.freq = requested.sampleRateHz;
  want.format = AUDIO_F32SYS;
  want.channels = static_cast<Uint8>(requested.channels);
  want.samples = kBufferFrames;
  want.callback = &SdlAudioOutput::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // The format stays float (SDL converts if the hardware wants otherwise); rate, channel
  // count and buffer size are whatever the device prefers.
  const int allowed = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE;
  device = SDL_OpenAudioDevice(deviceName.empty() ? nullptr : deviceName.c_str(), 0, &want, &have, allowed);
  if (device == 0) {
    WarnSilent(SDL_GetError());
    Close();
    return;
  }
  format = {have.freq, have.channels};
  Log::Info("sound: ", SDL_GetCurrentAudioDriver(), ", ", format.sampleRateHz, " Hz, ", format.channels, " channels");
}

void SdlAudioOutput::SetPaused(bool paused) {
  if (device != 0) SDL_PauseAudioDevice(device, paused ? 1 : 0);
}

void SdlAudioOutput::Close() {
  if (device != 0) {
    SDL_CloseAudioDevice(device);  // waits for a callback in progress to return
    device = 0;
  }
  feed = nullptr;
  if (subsystemStarted) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemStarted = false;
  }
}

void SdlAudioOutput::Callback(void* self, uint8_t* stream, int lengthBytes) {
  auto* output = static_cast<SdlAudioOutput*>(self);
  const int channels = output->format.channels;
  const int frames = lengthBytes / static_cast<int>(sizeof(float)) / (channels > 0 ? channels : 1);
  if (!output->feed || channels <= 0) {
    std::memset(stream, 0, static_cast<size_t>(lengthBytes));
    return;
  }
  output->feed->Render(reinterpret_cast<float*>(stream), frames, channels, output->format.sampleRateHz);
}

void SdlAudioOutput::WarnSilent(const std::string& reason) {
  if (warnedSilent.exchange(true)) return;
  Log::Warning("no sound device (", reason, "); the game runs without sound");
}
