#pragma once
// The software mixer under the game's sound: voices that each play one mono clip at a pitch,
// summed, scaled by the listener volume and soft-limited into an interleaved float buffer.
// Owned by Audio, which serialises calls to it; on its own it is not thread-safe. Mix is
// deterministic and allocates nothing, so tests check it sample by sample.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/voice_id.h"

class Mixer {
 public:
  // Pitches outside this range are clamped (a pitch of 0 would never finish).
  static constexpr float kMinPitch = 1.0f / 16.0f;
  static constexpr float kMaxPitch = 16.0f;
  // A change of listener volume while something plays fades over this time instead of
  // jumping, so muting never clicks.
  static constexpr float kVolumeRampSeconds = 0.005f;
  // The mix is linear up to this magnitude and bends smoothly towards 1 above it.
  static constexpr float kLimiterThreshold = 0.8f;

  VoiceId CreateVoice();
  // Stops the voice and frees its slot; its id goes stale.
  void DestroyVoice(VoiceId voice);
  // Plays clip on voice from its first sample at pitch (1: as recorded; 1.2: higher, lasting
  // length / 1.2; 0.8: lower, lasting length / 0.8). A voice already playing restarts: it
  // never overlaps itself. Returns false (and does nothing) for a stale voice or a null clip.
  bool Play(VoiceId voice, std::shared_ptr<const AudioClip> clip, float pitch);
  void Stop(VoiceId voice);
  bool IsPlaying(VoiceId voice) const;
  bool Exists(VoiceId voice) const;

  // The global gain on everything the mixer outputs, clamped to [0, 1]; 1 by default.
  void SetListenerVolume(float volume);
  float ListenerVolume() const { return listenerVolume; }

  // Overwrites out (frames × channels floats, interleaved) with the next frames of the mix at
  // outputSampleRateHz and advances every playing voice; a voice that reaches its clip's end
  // stops. Each voice steps pitch × clipRate / outputRate clip samples per output frame,
  // interpolating linearly between samples.
  void Mix(float* out, int frames, int channels, int outputSampleRateHz);

  static float ClampPitch(float pitch);

 private:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;  // released on the game's side, never in Mix
    double positionSamples = 0;             // read position in the clip
    float pitch = 1;
    uint32_t generation = 1;
    bool alive = false;
    bool playing = false;
  };

  Voice* Find(VoiceId voice);
  const Voice* Find(VoiceId voice) const;
  bool AnyPlaying() const;
  static void MixVoice(Voice& voice, float* out, int frames, int channels, int outputSampleRateHz);
  void ApplyGain(float* out, int frames, int channels, int outputSampleRateHz);

  std::vector<Voice> voices;
  std::vector<uint32_t> freeSlots;
  float listenerVolume = 1;
  float appliedGain = 1;  // follows listenerVolume, ramping while voices play
};
