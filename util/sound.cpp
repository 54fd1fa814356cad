#include "util/sound.h"

#include <algorithm>

#include "platform/audio_source.h"
#include "platform/button.h"
#include "platform/object.h"
#include "platform/random.h"
#include "platform/scene.h"

void Sound::Awake() {
  for (SoundClip& record : sounds) {
    auto* source = object().AddBehaviour<AudioSource>();
    source->clip = record.clip;
    source->playOnAwake = false;
    record.source = source;
  }
  inst_ = Weak<Sound>(this);
  GiveButtonsClicks();
}

// The scene's build has finished by the first frame, so every button it made, before or
// after this registry, is there now; no click can come before this (a press is released
// in a later frame than the one it began in).
void Sound::Start() { GiveButtonsClicks(); }

void Sound::GiveButtonsClicks() {
  std::erase_if(clicking_, [](const Weak<Button>& b) { return !b; });
  Weak<Sound> self(this);
  for (Button* button : scene().FindAll<Button>(true)) {
    if (std::find(clicking_.begin(), clicking_.end(), button) != clicking_.end()) continue;
    clicking_.emplace_back(button);
    button->onClick.AddListener([self] {
      if (self) self->Play("click");
    });
  }
}

Sound::SoundClip* Sound::Find(const std::string& name) {
  for (SoundClip& record : sounds)
    if (record.name == name) return &record;
  return nullptr;
}

void Sound::Play(const std::string& name) {
  SoundClip* record = Find(name);
  if (!record || !record->source) return;
  record->source->pitch = Random::Float(0.8f, 1.2f);
  record->source->Play();
}

void Sound::PlayAtPitch(const std::string& name, float pitch) {
  SoundClip* record = Find(name);
  if (!record || !record->source) return;
  record->source->pitch = pitch;
  record->source->Play();
}
