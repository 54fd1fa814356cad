// The mixer's output checked sample by sample: pitch against length and frequency, the
// listener gain, restarts, sums, the end of a clip, and the limiter.

#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace {
constexpr int kOutputRateHz = 48000;

std::shared_ptr<const AudioClip> ClipOf(std::vector<float> samples, int rateHz) {
  return std::make_shared<const AudioClip>(AudioClip{"test", rateHz, std::move(samples)});
}

std::shared_ptr<const AudioClip> ConstantClip(float value, int sampleCount, int rateHz = kOutputRateHz) {
  return ClipOf(std::vector<float>(static_cast<size_t>(sampleCount), value), rateHz);
}

// The phase is computed in double, because a float would lose precision as the sample index grows.
// The length is cut to whole samples: 0.05 s at 48000 Hz gives 2400.
std::shared_ptr<const AudioClip> SineClip(float frequencyHz, float seconds, float amplitude, int rateHz) {
  std::vector<float> samples(static_cast<size_t>(seconds * static_cast<float>(rateHz)));
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * frequencyHz * static_cast<double>(i) / rateHz));
  }
  return ClipOf(std::move(samples), rateHz);
}

// Successive calls on one mixer continue where the last one stopped, so tests can render a
// stretch, change something and render on. Channels are interleaved, hence frames times channels
// samples.
std::vector<float> Render(Mixer& mixer, int frames, int channels = 1) {
  std::vector<float> out(static_cast<size_t>(frames * channels), -7.0f);  // Mix must overwrite
  mixer.Mix(out.data(), frames, channels, kOutputRateHz);
  return out;
}

// Frames up to and including the last one that is not silent.
int SoundingLength(const std::vector<float>& mono) {
  // Searches backwards, so zeros in the middle count as sounding: 0.5, 0, 0.5, 0 gives 3. The
  // index runs one ahead of the sample because an unsigned counter cannot go below zero to end the
  // loop.
  for (size_t i = mono.size(); i > 0; --i) {
    if (mono[i - 1] != 0.0f) return static_cast<int>(i);
  }
  return 0;
}

// Zero counts as positive, so a sample exactly on the axis is not counted twice: -1, 0, 1 is one
// crossing.
int ZeroCrossings(const std::vector<float>& mono) {
  int crossings = 0;
  for (size_t i = 1; i < mono.size(); ++i) {
    if ((mono[i - 1] < 0) != (mono[i] < 0)) ++crossings;
  }
  return crossings;
}

struct PitchCase {
  float pitch;
  int expectedFrames;
};

// GoogleTest finds this by argument lookup and uses it to describe the parameter in failure
// messages, instead of dumping its bytes.
void PrintTo(const PitchCase& pitchCase, std::ostream* out) { *out << "pitch " << pitchCase.pitch; }

class MixerPitchTest : public testing::TestWithParam<PitchCase> {};

// 0.1 s recorded at 44.1 kHz is 4800 frames at 48 kHz; pitch p makes it 4800 / p.
TEST_P(MixerPitchTest, OutputLengthIsClipLengthOverPitch) {
  Mixer mixer;
  const VoiceId voice = mixer.CreateVoice();
  mixer.Play(voice, ConstantClip(0.5f, 4410, 44100), GetParam().pitch);

  // 7000 frames outlast the longest case, 6000 at pitch 0.8, so the end of the clip falls inside
  // the buffer.
  const std::vector<float> out = Render(mixer, 7000);
  const int length = SoundingLength(out);

  EXPECT_NEAR(length, GetParam().expectedFrames, 1);
  // The last sounding frame is left out; the length check covers it, but its value is not pinned
  // to 0.5.
  for (int i = 0; i + 1 < length; ++i) ASSERT_FLOAT_EQ(out[static_cast<size_t>(i)], 0.5f) << "frame " << i;
  EXPECT_FALSE(mixer.IsPlaying(voice));
}

// A 441 Hz tone crosses zero 441 times in half a second; pitch p scales that by p.
TEST_P(MixerPitchTest, FrequencyScalesWithPitch) {
  Mixer mixer;
  const VoiceId voice = mixer.CreateVoice();
  // A one-second clip still lasts about 0.83 s at pitch 1.2, so the half second rendered below is
  // all tone. Two crossings a cycle give 441 at pitch 1, about 353 at 0.8 and 529 at 1.2.
  mixer.Play(voice, SineClip(441, 1.0f, 0.5f, 44100), GetParam().pitch);

  const int crossings = ZeroCrossings(Render(mixer, kOutputRateHz / 2));

  EXPECT_NEAR(crossings, 441 * GetParam().pitch, 2);
}

INSTANTIATE_TEST_SUITE_P(Pitches, MixerPitchTest,
                         testing::Values(PitchCase{0.8f, 6000}, PitchCase{1.0f, 4800}, PitchCase{1.2f, 4000}),
                         [](const testing::TestParamInfo<PitchCase>& param) {
                           // Test names may not contain a dot, so the pitch becomes a percentage,
                           // such as Pitch80. Rounding keeps a float product just under a whole
                           // number from being cut down by one.
                           return "Pitch" + std::to_string(static_cast<int>(std::lround(param.param.pitch * 100)));
                         });

TEST(MixerTest, ListenerVolumeScalesTheOutput) {
  const auto clip = SineClip(440, 0.05f, 0.6f, kOutputRateHz);
  // A fresh mixer for each volume, set before anything is rendered, so no fade from an earlier
  // volume mixes into the comparison.
  auto renderAt = [&](float volume) {
    Mixer mixer;
    mixer.SetListenerVolume(volume);
    mixer.Play(mixer.CreateVoice(), clip, 1.0f);
    return Render(mixer, 2400);
  };
  const std::vector<float> full = renderAt(1.0f);
  const std::vector<float> half = renderAt(0.5f);
  const std::vector<float> muted = renderAt(0.0f);

  // Without this, a mixer that put out nothing would pass the comparisons below.
  EXPECT_GT(SoundingLength(full), 2000);
  for (size_t i = 0; i < full.size(); ++i) {
    ASSERT_FLOAT_EQ(half[i], full[i] * 0.5f) << "frame " << i;
    ASSERT_EQ(muted[i], 0.0f) << "frame " << i;
  }
}

TEST(MixerTest, ListenerVolumeIsClampedToZeroToOne) {
  Mixer mixer;
  mixer.SetListenerVolume(3.0f);
  EXPECT_EQ(mixer.ListenerVolume(), 1.0f);
  mixer.SetListenerVolume(-1.0f);
  EXPECT_EQ(mixer.ListenerVolume(), 0.0f);
  // NaN fails both comparisons of an ordinary clamp and would pass through it, so it needs
  // handling of its own; here it must mean silence.
  mixer.SetListenerVolume(NAN);
  EXPECT_EQ(mixer.ListenerVolume(), 0.0f);
}

TEST(MixerTest, VolumeChangeWhilePlayingFadesInsteadOfJumping) {
  Mixer mixer;
  mixer.Play(mixer.CreateVoice(), ConstantClip(0.5f, kOutputRateHz), 1.0f);
  // Gets the voice sounding at full volume first, so the change below has something to fade from.
  Render(mixer, 100);

  mixer.SetListenerVolume(0.0f);
  const std::vector<float> out = Render(mixer, 480);

  const int rampFrames = static_cast<int>(Mixer::kVolumeRampSeconds * kOutputRateHz);  // 240
  // One step of a 240-frame fade from 0.5 is about 0.002, so the first frame must still be close
  // to 0.5. The clip lasts a full second, so the silence after the fade comes from the volume and
  // not from the clip's end.
  EXPECT_GT(out[0], 0.49f);
  for (int i = 1; i < rampFrames; ++i) ASSERT_LT(out[static_cast<size_t>(i)], out[static_cast<size_t>(i - 1)]);
  for (int i = rampFrames; i < 480; ++i) ASSERT_EQ(out[static_cast<size_t>(i)], 0.0f) << "frame " << i;
}

TEST(MixerTest, PlayingAgainRestartsFromTheBeginningWithoutOverlap) {
  std::vector<float> ramp(2000);
  // Rising values make a position readable from the sample. Sample 1000 is 0.25, so a voice that
  // carried on would start there, and one that overlapped would give 0.1 + 0.25 at the first
  // frame.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = 0.1f + 0.3f * static_cast<float>(i) / 2000.0f;
  const auto clip = ClipOf(ramp, kOutputRateHz);
  Mixer mixer;
  const VoiceId voice = mixer.CreateVoice();
  mixer.Play(voice, clip, 1.0f);
  Render(mixer, 1000);

  mixer.Play(voice, clip, 1.0f);
  const std::vector<float> out = Render(mixer, 1500);

  for (size_t i = 0; i < out.size(); ++i) ASSERT_FLOAT_EQ(out[i], ramp[i]) << "frame " << i;
  EXPECT_TRUE(mixer.IsPlaying(voice));
}

TEST(MixerTest, TwoVoicesSumOnEveryChannel) {
  Mixer mixer;
  mixer.Play(mixer.CreateVoice(), ConstantClip(0.2f, 100), 1.0f);
  mixer.Play(mixer.CreateVoice(), ConstantClip(0.3f, 50), 1.0f);

  const std::vector<float> stereo = Render(mixer, 200, 2);

  // Left and right alternate in the buffer, so frame 49 sits at 98 and 99. The shorter voice ends
  // after frame 49, leaving 0.2 alone until frame 99.
  for (int frame = 0; frame < 200; ++frame) {
    const float expected = frame < 50 ? 0.5f : frame < 100 ? 0.2f : 0.0f;
    ASSERT_FLOAT_EQ(stereo[static_cast<size_t>(2 * frame)], expected) << "frame " << frame;
    ASSERT_EQ(stereo[static_cast<size_t>(2 * frame + 1)], stereo[static_cast<size_t>(2 * frame)]) << "frame " << frame;
  }
}

TEST(MixerTest, TheEndOfTheClipStopsTheVoice) {
  Mixer mixer;
  const VoiceId voice = mixer.CreateVoice();
  mixer.Play(voice, ConstantClip(0.5f, 100), 1.0f);

  const std::vector<float> first = Render(mixer, 64);
  EXPECT_TRUE(mixer.IsPlaying(voice));
  // The clip has 36 samples left for a 64-frame request: the voice ends partway, and the rest must
  // be filled with zeros.
  const std::vector<float> second = Render(mixer, 64);
  EXPECT_FALSE(mixer.IsPlaying(voice));

  EXPECT_EQ(SoundingLength(first), 64);
  EXPECT_EQ(SoundingLength(second), 100 - 64);
  EXPECT_EQ(SoundingLength(Render(mixer, 64)), 0);
}

TEST(MixerTest, StopSilencesAtOnceAndPlayStartsAgain) {
  Mixer mixer;
  const VoiceId voice = mixer.CreateVoice();
  const auto clip = ConstantClip(0.5f, 1000);
  mixer.Play(voice, clip, 1.0f);
  Render(mixer, 10);

  mixer.Stop(voice);
  EXPECT_FALSE(mixer.IsPlaying(voice));
  // Stopping has no fade, unlike a volume change: the very next frame is silent.
  EXPECT_EQ(SoundingLength(Render(mixer, 64)), 0);

  mixer.Play(voice, clip, 1.0f);
  EXPECT_EQ(SoundingLength(Render(mixer, 64)), 64);
}

TEST(MixerTest, AStaleVoiceIdIsIgnoredEvenWhenItsSlotIsReused) {
  Mixer mixer;
  const VoiceId old = mixer.CreateVoice();
  mixer.DestroyVoice(old);
  const VoiceId reused = mixer.CreateVoice();
  // The rest proves nothing unless the slot really is reused, so a different index ends the test
  // here.
  ASSERT_EQ(reused.index, old.index);

  EXPECT_FALSE(mixer.Play(old, ConstantClip(0.5f, 100), 1.0f));
  EXPECT_FALSE(mixer.IsPlaying(reused));
  EXPECT_EQ(SoundingLength(Render(mixer, 64)), 0);

  mixer.Play(reused, ConstantClip(0.5f, 100), 1.0f);
  // A late Stop through the old id must not silence the slot's new owner.
  mixer.Stop(old);
  EXPECT_TRUE(mixer.IsPlaying(reused));
}

TEST(MixerTest, DestroyingAPlayingVoiceSilencesIt) {
  Mixer mixer;
  const VoiceId voice = mixer.CreateVoice();
  mixer.Play(voice, ConstantClip(0.5f, 1000), 1.0f);
  Render(mixer, 10);

  mixer.DestroyVoice(voice);

  EXPECT_FALSE(mixer.IsPlaying(voice));
  EXPECT_EQ(SoundingLength(Render(mixer, 64)), 0);
}

TEST(MixerTest, LoudSumsBendBelowFullScaleAndStayOrdered) {
  auto renderVoices = [](int count) {
    Mixer mixer;
    // The raw sums are -1, -1.5 and -5, negative to exercise the lower half of the limiter.
    for (int i = 0; i < count; ++i) mixer.Play(mixer.CreateVoice(), ConstantClip(-0.5f, 100), 1.0f);
    return Render(mixer, 10)[0];
  };
  const float two = renderVoices(2), three = renderVoices(3), ten = renderVoices(10);

  EXPECT_LT(two, -Mixer::kLimiterThreshold);
  EXPECT_GT(two, -1.0f);
  EXPECT_LT(three, two);
  // Equality is allowed here: so close to full scale, two different sums may round to the same
  // float.
  EXPECT_LE(ten, three);
  EXPECT_GE(ten, -1.0f);
}

TEST(MixerTest, PitchIsClampedAndEmptyClipsNeverPlay) {
  EXPECT_EQ(Mixer::ClampPitch(0.0f), Mixer::kMinPitch);
  EXPECT_EQ(Mixer::ClampPitch(1000.0f), Mixer::kMaxPitch);
  EXPECT_EQ(Mixer::ClampPitch(NAN), 1.0f);

  Mixer mixer;
  const VoiceId voice = mixer.CreateVoice();
  // The voice is valid, so Play accepts the empty clip, but there is nothing to sound and the
  // voice is not playing afterwards. A null clip is refused outright.
  EXPECT_TRUE(mixer.Play(voice, ClipOf({}, kOutputRateHz), 1.0f));
  EXPECT_FALSE(mixer.IsPlaying(voice));
  EXPECT_FALSE(mixer.Play(voice, nullptr, 1.0f));
}
}  // namespace
