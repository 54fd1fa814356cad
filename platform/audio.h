#pragma once
// The game's sound: one process-wide mixer behind static calls. Game code loads clips,
// creates a voice per sound source and plays clips on it at a pitch; one listener volume
// scales everything. Audio owns the mixer and the current output (installed by the backend:
// SDL's device in a window, a null output in tests). Call it from the game thread only; the
// output's own thread reaches the mixer through Audio's lock.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/voice_id.h"

// One call of Play, as the game made it.
struct AudioPlayRecord {
  std::string clipName;
  float pitch = 1;
  float listenerVolume = 1;  // the listener volume when the clip started
};

class Audio {
 public:
  // Decodes the file at path into a clip; throws std::runtime_error("path: reason").
  using ClipLoader = std::function<AudioClip(const std::string& path)>;
  // How many recent plays RecentPlays keeps; older ones drop off.
  static constexpr size_t kMaxRecentPlays = 64;
  // The most memory one decoded sound may take (about three minutes at 44.1 kHz), and all
  // of them together: the game's sounds are short, and a file far past these is a mistake.
  static constexpr size_t kMaxClipBytes = 32u << 20;
  static constexpr size_t kMaxLoadedClipBytes = 128u << 20;

  // Loads a sound file (WAV by default) into the mixer's own format: mono float samples at
  // the file's rate and of its length. While a clip is held, a later call for the same
  // file, unchanged, returns it; a clip nobody holds frees its memory. Throws std::runtime_error whose message starts with
  // the path when the file is missing or cannot be decoded, or when it would take more
  // than kMaxClipBytes, or all the clips more than kMaxLoadedClipBytes (both told from the
  // file's header, before it is read). Samples are clamped to [-1, 1]; samples that are
  // not finite (NaN, infinity) become silence, with one warning line per file.
  static std::shared_ptr<const AudioClip> LoadClip(const std::string& path);
  // The memory the loaded clips still held take.
  static size_t LoadedClipBytes();

  // Deferred loading, for a page whose sound files arrive after its first frame: while it
  // is on, LoadClip reads nothing and hands out a silent clip per path (the same one for
  // the same path); LoadDeferredClips then decodes each file into its clip, in place, so
  // whoever holds a clip plays the sound from then on. Off (the default) everywhere else.
  static void DeferLoading(bool defer);
  static bool LoadingDeferred();
  // Turns deferred loading off and loads every clip handed out while it was on and still
  // held. A file that cannot load leaves its clip silent, with one warning line naming the
  // file and the reason. Returns how many clips loaded.
  static int LoadDeferredClips();
  // Replaces the decoder behind LoadClip and returns the previous one; empty restores the
  // default (the file read whole and decoded by the installed AssetDecoder's WAV reader).
  // Forgets every loaded clip.
  static ClipLoader SetClipLoader(ClipLoader loader);

  // A new silent voice. Destroy it when its owner goes; a voice costs nothing while silent.
  static VoiceId CreateVoice();
  static void DestroyVoice(VoiceId voice);
  // Starts clip on voice from the beginning at pitch (1 = as recorded, clamped to
  // Mixer::kMinPitch..kMaxPitch); a voice already playing is cut and restarts. Ignored for
  // a stale voice or a null clip. Each play is noted in RecentPlays.
  static void Play(VoiceId voice, std::shared_ptr<const AudioClip> clip, float pitch);
  static void Stop(VoiceId voice);
  // True from Play until the clip has been output to its end (or Stop).
  static bool IsPlaying(VoiceId voice);

  // The global volume on all sound, in [0, 1]; 1 at start.
  static void SetListenerVolume(float volume);
  static float ListenerVolume();

  // Pauses all output (the window does, when minimised); voices hold their place.
  static void Pause(bool paused);
  static bool IsPaused();

  // The latest plays, oldest first, at most kMaxRecentPlays; for tests and diagnostics.
  static std::vector<AudioPlayRecord> RecentPlays();
  static void ClearRecentPlays();

  // Closes the current output and makes output (possibly null: no sound) current, opening it
  // with the requested format and the current pause state.
  static void UseOutput(std::unique_ptr<AudioOutput> output, AudioFormat requested = {});
};
