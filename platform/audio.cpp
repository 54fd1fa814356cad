#include "platform/audio.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>
#include <utility>

#include "platform/asset_decoder.h"
#include "platform/audio/mixer.h"
#include "platform/log.h"

namespace {
AudioClip LoadWavFile(const std::string& path) { return AssetDecoders::Current().DecodeWav(ReadAssetFile(path), path); }

// The mixer expects samples in [-1, 1]: float files may go past full scale, and a NaN or
// infinity would poison every voice it is mixed with.
void MakePlayable(AudioClip& clip, const std::string& path) {
  size_t notFinite = 0;
  for (float& sample : clip.samples) {
    if (!std::isfinite(sample)) {
      sample = 0;
      ++notFinite;
    } else {
      sample = std::clamp(sample, -1.0f, 1.0f);
    }
  }
  if (notFinite > 0)
    Log::Warning(path, ": ", notFinite, " of ", clip.samples.size(), " samples are not finite numbers; they play as silence");
}

// Everything behind Audio's static calls. The mixer is shared with the output's thread and
// guarded by mixerMutex; the rest is touched by the game thread only.
struct AudioState final : AudioFeed {
  std::mutex mixerMutex;
  Mixer mixer;
  std::mutex recordsMutex;
  std::deque<AudioPlayRecord> recentPlays;
  Audio::ClipLoader loader = &LoadWavFile;
  bool paused = false;
  std::unique_ptr<AudioOutput> output;

  ~AudioState() override {
    // Stop the output's thread before the mixer it reads goes away.
    if (output) output->Close();
  }

  void Render(float* out, int frames, int channels, int sampleRateHz) override {
    std::lock_guard lock(mixerMutex);
    mixer.Mix(out, frames, channels, sampleRateHz);
  }

  void Record(AudioPlayRecord record) {
    std::lock_guard lock(recordsMutex);
    recentPlays.push_back(std::move(record));
    while (recentPlays.size() > Audio::kMaxRecentPlays) recentPlays.pop_front();
  }
};

AudioState& State() {
  static AudioState state;
  return state;
}

template <class Function>
auto WithMixer(Function&& function) {
  AudioState& state = State();
  std::lock_guard lock(state.mixerMutex);
  return function(state.mixer);
}
}  // namespace

std::shared_ptr<const AudioClip> Audio::LoadClip(const std::string& path) {
  AudioClip clip = State().loader(path);
  MakePlayable(clip, path);
  return std::make_shared<const AudioClip>(std::move(clip));
}

Audio::ClipLoader Audio::SetClipLoader(ClipLoader loader) {
  ClipLoader previous = std::move(State().loader);
  State().loader = loader ? std::move(loader) : ClipLoader(&LoadWavFile);
  return previous;
}

VoiceId Audio::CreateVoice() {
  return WithMixer([](Mixer& mixer) { return mixer.CreateVoice(); });
}

void Audio::DestroyVoice(VoiceId voice) {
  WithMixer([voice](Mixer& mixer) { mixer.DestroyVoice(voice); });
}

void Audio::Play(VoiceId voice, std::shared_ptr<const AudioClip> clip, float pitch) {
  if (!clip) return;
  AudioPlayRecord record{clip->name, Mixer::ClampPitch(pitch), 1.0f};
  const bool started = WithMixer([&](Mixer& mixer) {
    record.listenerVolume = mixer.ListenerVolume();
    return mixer.Play(voice, std::move(clip), pitch);
  });
  if (started) State().Record(std::move(record));
}

void Audio::Stop(VoiceId voice) {
  WithMixer([voice](Mixer& mixer) { mixer.Stop(voice); });
}

bool Audio::IsPlaying(VoiceId voice) {
  return WithMixer([voice](const Mixer& mixer) { return mixer.IsPlaying(voice); });
}

void Audio::SetListenerVolume(float volume) {
  WithMixer([volume](Mixer& mixer) { mixer.SetListenerVolume(volume); });
}

float Audio::ListenerVolume() {
  return WithMixer([](const Mixer& mixer) { return mixer.ListenerVolume(); });
}

void Audio::Pause(bool paused) {
  // Never under mixerMutex: the device may be waiting on it from inside its callback.
  AudioState& state = State();
  state.paused = paused;
  if (state.output) state.output->SetPaused(paused);
}

bool Audio::IsPaused() { return State().paused; }

std::vector<AudioPlayRecord> Audio::RecentPlays() {
  AudioState& state = State();
  std::lock_guard lock(state.recordsMutex);
  return {state.recentPlays.begin(), state.recentPlays.end()};
}

void Audio::ClearRecentPlays() {
  AudioState& state = State();
  std::lock_guard lock(state.recordsMutex);
  state.recentPlays.clear();
}

void Audio::UseOutput(std::unique_ptr<AudioOutput> output, AudioFormat requested) {
  AudioState& state = State();
  // Close outside mixerMutex: closing waits for the device thread, which may need the lock.
  if (state.output) state.output->Close();
  state.output = std::move(output);
  if (!state.output) return;
  state.output->Open(state, requested);
  state.output->SetPaused(state.paused);
}
