/*
 * Keeps the feed it is opened with and pulls samples from it only when Render is called.
 */
#include "platform/headless/null_audio_output.h"

#include <cstddef>

void NullAudioOutput::Open(AudioFeed& target, AudioFormat requested) {
  feed = &target;
  format = requested;
  // Render returns silence until SetPaused(false).
  paused = true;
}

std::vector<float> NullAudioOutput::Render(int frames) {
  if (frames <= 0 || format.channels <= 0) return {};
  std::vector<float> out(static_cast<size_t>(frames) * static_cast<size_t>(format.channels), 0.0f);
  if (feed && !paused) feed->Render(out.data(), frames, format.channels, format.sampleRateHz);
  return out;
}
