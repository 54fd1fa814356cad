#pragma once
// The audio output on SDL's audio device: SDL calls back on its own thread for float
// samples, which come from the feed (Audio). Without a usable device the output stays
// closed and the game runs silent, saying so once per process in the log. Audio owns it
// once installed with Audio::UseOutput.

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/audio/audio_output.h"

class SdlAudioOutput final : public AudioOutput {
 public:
  // deviceName: one of SDL's output device names; empty picks the system's default.
  explicit SdlAudioOutput(std::string deviceName = {});
  ~SdlAudioOutput() override;
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  void Open(AudioFeed& feed, AudioFormat requested) override;
  void SetPaused(bool paused) override;
  void Close() override;
  bool IsOpen() const override { return device != 0; }
  AudioFormat Format() const override { return format; }

 private:
  static void Callback(void* self, uint8_t* stream, int lengthBytes);
  static void WarnSilent(const std::string& reason);

  std::string deviceName;
  uint32_t device = 0;  // SDL_AudioDeviceID; 0 while closed
  bool subsystemStarted = false;
  AudioFeed* feed = nullptr;
  AudioFormat format;
  static std::atomic<bool> warnedSilent;
};
