/*
 * Mixes the playing voices into one mono sum, scales it by the listener volume, limits it and
 * copies it to every channel. Callers hold ids, not pointers: Find checks an id's slot and
 * generation, so a stale id does nothing. Mix advances each voice's position and the applied gain,
 * and both carry over to the next call. There is no lock here; Audio makes its calls under its own
 * mutex.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace {
// Identity up to the threshold, then a tanh knee that meets it with slope 1 and approaches 1:
// loud sums stay clean instead of clipping hard.
float SoftLimit(float x) {
  constexpr float t = Mixer::kLimiterThreshold;
  const float magnitude = std::fabs(x);
  if (magnitude <= t) return x;
  // Were t 0.8, an input of 1.0 would give 0.8 + 0.2 * tanh(1), about 0.95.
  const float bent = t + (1.0f - t) * std::tanh((magnitude - t) / (1.0f - t));
  return std::copysign(bent, x);
}
}  // namespace

VoiceId Mixer::CreateVoice() {
  uint32_t index;
  if (!freeSlots.empty()) {
    // A reused slot keeps the generation that DestroyVoice raised, so ids of its former owner
    // don't match the new voice.
    index = freeSlots.back();
    freeSlots.pop_back();
  } else {
    index = static_cast<uint32_t>(voices.size());
    voices.emplace_back();
  }
  Voice& voice = voices[index];
  voice.alive = true;
  voice.playing = false;
  return {index, voice.generation};
}

void Mixer::DestroyVoice(VoiceId id) {
  Voice* voice = Find(id);
  if (!voice) return;
  voice->clip.reset();
  voice->alive = false;
  voice->playing = false;
  if (++voice->generation == 0) voice->generation = 1;  // 0 stays "no voice"
  freeSlots.push_back(id.index);
}

bool Mixer::Play(VoiceId id, std::shared_ptr<const AudioClip> clip, float pitch) {
  Voice* voice = Find(id);
  if (!voice || !clip) return false;
  voice->clip = std::move(clip);
  voice->pitch = ClampPitch(pitch);
  voice->positionSamples = 0;
  // A clip with no samples or no valid rate is accepted but never starts, so MixVoice can rely on
  // a nonempty clip and a positive rate.
  voice->playing = !voice->clip->samples.empty() && voice->clip->sampleRateHz > 0;
  return true;
}

void Mixer::Stop(VoiceId id) {
  if (Voice* voice = Find(id)) voice->playing = false;
}

bool Mixer::IsPlaying(VoiceId id) const {
  const Voice* voice = Find(id);
  return voice && voice->playing;
}

bool Mixer::Exists(VoiceId id) const { return Find(id) != nullptr; }

void Mixer::SetListenerVolume(float volume) {
  // NaN is caught first because clamp would let it through, and the gain would then stay NaN.
  listenerVolume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  // With nothing playing there is no sound to click, so the gain jumps and the next clip starts at
  // the right volume without a ramp.
  if (!AnyPlaying()) appliedGain = listenerVolume;
}

float Mixer::ClampPitch(float pitch) {
  if (std::isnan(pitch)) return 1.0f;
  return std::clamp(pitch, kMinPitch, kMaxPitch);
}

void Mixer::Mix(float* out, int frames, int channels, int outputSampleRateHz) {
  if (frames <= 0 || channels <= 0) return;
  std::fill(out, out + static_cast<size_t>(frames) * static_cast<size_t>(channels), 0.0f);
  if (outputSampleRateHz <= 0) return;
  if (!AnyPlaying()) appliedGain = listenerVolume;
  // Voices sum into the first channel of each frame; ApplyGain copies it to the others.
  for (Voice& voice : voices) {
    if (voice.playing) MixVoice(voice, out, frames, channels, outputSampleRateHz);
  }
  ApplyGain(out, frames, channels, outputSampleRateHz);
}

void Mixer::MixVoice(Voice& voice, float* out, int frames, int channels, int outputSampleRateHz) {
  const std::vector<float>& samples = voice.clip->samples;
  const size_t count = samples.size();
  const double end = static_cast<double>(count);
  // Clip samples per output frame: a 44100 Hz clip at pitch 1 on a 48000 Hz output moves 0.91875
  // each frame.
  const double step = static_cast<double>(voice.pitch) * voice.clip->sampleRateHz / outputSampleRateHz;
  double position = voice.positionSamples;
  for (int frame = 0; frame < frames && position < end; ++frame) {
    const size_t index = static_cast<size_t>(position);
    const float fraction = static_cast<float>(position - static_cast<double>(index));
    const float a = samples[index];
    const float b = index + 1 < count ? samples[index + 1] : 0.0f;  // the clip ends in silence
    // Linear interpolation: position 2.75 gives a quarter of sample 2 plus three quarters of
    // sample 3.
    out[static_cast<size_t>(frame) * static_cast<size_t>(channels)] += a + (b - a) * fraction;
    position += step;
  }
  voice.positionSamples = position;
  if (position >= end) voice.playing = false;
}

void Mixer::ApplyGain(float* out, int frames, int channels, int outputSampleRateHz) {
  // A change from 0 to 1 takes kVolumeRampSeconds at any output rate; smaller changes take
  // proportionally less.
  const float rampStep = 1.0f / (kVolumeRampSeconds * static_cast<float>(outputSampleRateHz));
  for (int frame = 0; frame < frames; ++frame) {
    if (appliedGain < listenerVolume) {
      appliedGain = std::min(listenerVolume, appliedGain + rampStep);
    } else if (appliedGain > listenerVolume) {
      appliedGain = std::max(listenerVolume, appliedGain - rampStep);
    }
    float* first = out + static_cast<size_t>(frame) * static_cast<size_t>(channels);
    // The gain comes before the limiter, so a low volume can bring a loud sum back under the
    // threshold, where it passes unbent.
    const float value = SoftLimit(*first * appliedGain);
    std::fill(first, first + channels, value);
  }
}

Mixer::Voice* Mixer::Find(VoiceId id) {
  if (id.IsNone() || id.index >= voices.size()) return nullptr;
  Voice& voice = voices[id.index];
  return voice.alive && voice.generation == id.generation ? &voice : nullptr;
}

const Mixer::Voice* Mixer::Find(VoiceId id) const { return const_cast<Mixer*>(this)->Find(id); }

bool Mixer::AnyPlaying() const {
  return std::any_of(voices.begin(), voices.end(), [](const Voice& voice) { return voice.playing; });
}
