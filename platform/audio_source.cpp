/*
 * Forwards play and stop requests to one mixer voice, created by whichever of Awake and Play runs
 * first; hasVoice_ guards the calls made before it exists or after OnDestroy.
 */
#include "platform/audio_source.h"

void AudioSource::Awake() {
  voice_ = Audio::CreateVoice();
  hasVoice_ = true;
  if (playOnAwake) Play();
}

void AudioSource::OnDestroy() {
  if (!hasVoice_) return;
  Audio::DestroyVoice(voice_);
  hasVoice_ = false;
}

void AudioSource::Play() {
  if (!hasVoice_) {  // played before its object was first shown
    voice_ = Audio::CreateVoice();
    hasVoice_ = true;
  }
  Audio::Play(voice_, clip, pitch);
}

void AudioSource::Stop() {
  if (hasVoice_) Audio::Stop(voice_);
}

bool AudioSource::IsPlaying() const { return hasVoice_ && Audio::IsPlaying(voice_); }
