#include "util/sound.h"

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
  // Buttons that exist now click; buttons made later (copies of templates) stay silent.
  Weak<Sound> self(this);
  for (Button* button : scene().FindAll<Button>(true))
    button->onClick.AddListener([self] {
      if (self) self->Play("click");
    });
}

void Sound::Play(const std::string& name) {
  for (SoundClip& record : sounds) {
    if (record.name != name) continue;
    if (!record.source) return;
    record.source->pitch = Random::Float(0.8f, 1.2f);
    record.source->Play();
    return;
  }
}
