#pragma once
// A sound source on a scene object: one clip, played at a pitch through one mixer voice.
// Playing it again restarts the clip, so a source never overlaps itself. The voice lives
// as long as the behaviour.

#include <memory>

#include "platform/audio.h"
#include "platform/behaviour.h"

class AudioSource : public Behaviour {
 public:
  AudioSource() { SkipUpdates(); }

  std::shared_ptr<const AudioClip> clip;
  float pitch = 1.0f;
  bool playOnAwake = false;

  // Starts the clip from the beginning at the current pitch.
  void Play();
  void Stop();
  bool IsPlaying() const;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  VoiceId voice_{};
  bool hasVoice_ = false;
};
