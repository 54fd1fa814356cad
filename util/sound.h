#pragma once
// The scene's registry of short sounds, played by name. Each scene that plays sounds holds
// one Sound behaviour whose list of clips is scene data. When created it gives every clip
// its own audio source, becomes the current registry (Sound::Instance()) and gives every
// button of the scene, hidden ones included, a click sound: the buttons that exist when it
// is created, and, when it starts in the scene's first frame, those that the rest of the
// scene's build made after it. Buttons made once the scene runs (copies made by a shop
// later on) click silently.

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/behaviour.h"
#include "platform/weak.h"

class AudioSource;
class Button;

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
  // Plays the first clip named name at that pitch, restarting it if it still plays. For
  // the run's moments (a tap count, a jingle): no random draw, so the game's random
  // numbers, and with them a seeded run, are the same with or without these sounds.
  void PlayAtPitch(const std::string& name, float pitch);

  // The most recently created registry, or nullptr once its scene is gone.
  static Sound* Instance() { return inst_.Get(); }

 protected:
  void Awake() override;
  void Start() override;

 private:
  SoundClip* Find(const std::string& name);  // the first record of that name
  // Adds the click listener to every button of the scene that has none from this registry.
  void GiveButtonsClicks();

  std::vector<Weak<Button>> clicking_;  // buttons that already click through this registry
  static inline Weak<Sound> inst_;
};
