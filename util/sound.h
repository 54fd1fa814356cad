#pragma once
// The scene's registry of short sounds, played by name. Each scene that plays sounds holds
// one Sound behaviour whose list of clips is scene data. When created it gives every clip
// its own audio source, becomes the current registry (Sound::Instance()) and gives every
// button of the scene, hidden ones included, a click sound.

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/behaviour.h"
#include "platform/weak.h"

class AudioSource;

class Sound : public Behaviour {
 public:
  struct SoundClip {
    std::string name;  // compared exactly, case included
    std::shared_ptr<const AudioClip> clip;
    AudioSource* source = nullptr;  // made by the registry; lives on its object
  };

  Sound() { SkipUpdates(); }

  std::vector<SoundClip> sounds;

  // Plays the first clip named name at a random pitch in [0.8, 1.2], restarting it if it
  // still plays. An unknown name plays nothing.
  void Play(const std::string& name);

  // The most recently created registry, or nullptr once its scene is gone.
  static Sound* Instance() { return inst_.Get(); }

 protected:
  void Awake() override;

 private:
  static inline Weak<Sound> inst_;
};
