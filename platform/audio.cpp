#include "platform/audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "platform/asset_decoder.h"
#include "platform/audio/mixer.h"
#include "platform/audio/wav_info.h"
#include "platform/log.h"

namespace {
AudioClip LoadWavFile(const std::string& path) { return AssetDecoders::Current().DecodeWav(ReadAssetFile(path), path); }

// The mixer expects samples in [-1, 1]: float files may go past full scale, and a NaN or
// infinity would poison every voice it is mixed with. True when samples were not finite;
// said in the log when say.
bool MakePlayable(AudioClip& clip, const std::string& path, bool say) {
  size_t notFinite = 0;
  for (float& sample : clip.samples) {
    if (!std::isfinite(sample)) {
      sample = 0;
      ++notFinite;
    } else {
      sample = std::clamp(sample, -1.0f, 1.0f);
    }
  }
  if (notFinite > 0 && say)
    Log::Warning(Log::ShortenPath(path), ": ", notFinite, " of ", clip.samples.size(),
                 " samples are not finite numbers; they play as silence");
  return notFinite > 0;
}

size_t ClipBytes(const AudioClip& clip) { return clip.samples.size() * sizeof(float); }

std::string Mebibytes(double bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MiB", bytes / (1 << 20));
  return text;
}

// Refuses a sound that would take more memory than a sound may, or than all may together.
void CheckClipSize(const std::string& path, uint64_t bytes, double seconds, size_t loadedBytes) {
  if (bytes > Audio::kMaxClipBytes) {
    char length[32];
    std::snprintf(length, sizeof length, "%.0f s", seconds);
    throw std::runtime_error(Log::ShortenPath(path) + ": a sound of " + length + " takes " +
                             Mebibytes(static_cast<double>(bytes)) + " once decoded, more than the " +
                             Mebibytes(Audio::kMaxClipBytes) + " a sound may take");
  }
  if (loadedBytes + bytes > Audio::kMaxLoadedClipBytes) {
    throw std::runtime_error(Log::ShortenPath(path) + ": with this sound of " + Mebibytes(static_cast<double>(bytes)) +
                             " the sounds would take more than the " + Mebibytes(Audio::kMaxLoadedClipBytes) +
                             " all sounds may take together");
  }
}

// What a file was when it loaded, so that a changed file loads again.
struct FileStamp {
  std::filesystem::file_time_type modified;
  uintmax_t bytes = 0;
  bool operator==(const FileStamp&) const = default;
};

// A clip loaded from a file, as long as someone holds it: a clip nobody plays any more
// (one that the start loaded only to check it) frees its memory.
struct LoadedClip {
  std::weak_ptr<const AudioClip> clip;
  FileStamp file;
  size_t bytes = 0;
};

// Everything behind Audio's static calls. The mixer is shared with the output's thread and
// guarded by mixerMutex; the rest is touched by the game thread only.
struct AudioState final : AudioFeed {
  std::mutex mixerMutex;
  Mixer mixer;
  std::mutex recordsMutex;
  std::deque<AudioPlayRecord> recentPlays;
  Audio::ClipLoader loader = &LoadWavFile;
  std::map<std::string, LoadedClip> loaded;  // by the path as given
  // While loading is deferred: the silent clips handed out, by path, to be filled in.
  bool deferring = false;
  std::map<std::string, std::weak_ptr<AudioClip>> deferred;
  // Files whose samples needed mending, as they were when that was said: said once.
  std::map<std::string, FileStamp> mended;

  // The memory the clips that are still held take; forgets the others.
  size_t LoadedBytes() {
    size_t total = 0;
    for (auto entry = loaded.begin(); entry != loaded.end();) {
      if (entry->second.clip.expired()) {
        entry = loaded.erase(entry);
      } else {
        total += entry->second.bytes;
        ++entry;
      }
    }
    return total;
  }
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
  AudioState& state = State();
  if (state.deferring) {
    std::weak_ptr<AudioClip>& slot = state.deferred[path];
    if (auto clip = slot.lock()) return clip;
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::filesystem::path(path).stem().string();
    slot = clip;
    return clip;
  }
  std::error_code error;
  FileStamp stamp;
  stamp.modified = std::filesystem::last_write_time(path, error);
  if (!error) stamp.bytes = std::filesystem::file_size(path, error);
  if (auto found = state.loaded.find(path); found != state.loaded.end() && !error && found->second.file == stamp) {
    if (auto clip = found->second.clip.lock()) return clip;
  }
  state.loaded.erase(path);
  const size_t loadedBytes = state.LoadedBytes();
  if (const std::optional<WavInfo> info = ReadWavInfo(path)) {
    CheckClipSize(path, info->Frames() * sizeof(float), info->LengthSeconds(), loadedBytes);
  }
  AudioClip clip = state.loader(path);
  // The header may understate what its data holds.
  CheckClipSize(path, ClipBytes(clip), clip.LengthSeconds(), loadedBytes);
  auto said = state.mended.find(path);
  const bool saidBefore = !error && said != state.mended.end() && said->second == stamp;
  if (MakePlayable(clip, path, !saidBefore) && !error) state.mended[path] = stamp;
  auto shared = std::make_shared<const AudioClip>(std::move(clip));
  if (!error) state.loaded[path] = {shared, stamp, ClipBytes(*shared)};
  return shared;
}

size_t Audio::LoadedClipBytes() { return State().LoadedBytes(); }

void Audio::DeferLoading(bool defer) { State().deferring = defer; }

bool Audio::LoadingDeferred() { return State().deferring; }

int Audio::LoadDeferredClips() {
  AudioState& state = State();
  state.deferring = false;
  int loaded = 0;
  for (auto& [path, slot] : std::exchange(state.deferred, {})) {
    std::shared_ptr<AudioClip> clip = slot.lock();
    if (!clip) continue;  // nobody holds it any more
    std::shared_ptr<const AudioClip> decoded;
    try {
      decoded = LoadClip(path);
    } catch (const std::runtime_error& problem) {
      Log::Warning(problem.what(), " (the sound stays silent)");
      continue;
    }
    {
      // A voice may hold the silent clip; the mixer reads clips under this lock.
      std::lock_guard lock(state.mixerMutex);
      clip->sampleRateHz = decoded->sampleRateHz;
      clip->samples = decoded->samples;
    }
    // From now on LoadClip hands out the clip that is already held.
    state.loaded[path].clip = clip;
    ++loaded;
  }
  return loaded;
}

Audio::ClipLoader Audio::SetClipLoader(ClipLoader loader) {
  AudioState& state = State();
  ClipLoader previous = std::move(state.loader);
  state.loader = loader ? std::move(loader) : ClipLoader(&LoadWavFile);
  state.loaded.clear();
  state.mended.clear();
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
