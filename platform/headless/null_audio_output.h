#pragma once
// The headless backend's audio output: no device and no thread. Nothing is heard; a test
// pulls the mix on demand with Render, and between pulls every voice stands still. Audio
// owns it once installed; tests keep a plain reference to call Render.

#include <vector>

#include "platform/audio/audio_output.h"

class NullAudioOutput final : public AudioOutput {
 public:
  // Grants exactly the requested format.
  void Open(AudioFeed& feed, AudioFormat requested) override;
  void SetPaused(bool pause) override { paused = pause; }
  void Close() override { feed = nullptr; }
  bool IsOpen() const override { return feed != nullptr; }
  AudioFormat Format() const override { return format; }
  bool IsPaused() const { return paused; }

  // The next frames of the mix (frames × channels floats, interleaved), advancing the voices
  // as a device would. Silence while closed or paused, and then nothing advances.
  std::vector<float> Render(int frames);

 private:
  AudioFeed* feed = nullptr;
  AudioFormat format;
  bool paused = true;
};
