// Sounds that arrive after the first frame (a browser page fetches them then): while the
// audio's loading is deferred, every clip handed out is silent and shared by path; once the
// files are there, LoadDeferredClips fills each held clip in place, so the sound sources
// that hold them play the real sound without being told.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/headless/null_audio_output.h"
#include "platform/log.h"

namespace {
namespace fs = std::filesystem;

// Plays through a late arrival of sound files: clips are requested while loading is deferred,
// files are then copied into a temporary folder, and LoadDeferredClips fills the clips. Later
// gives the path of a file that need not exist yet, and Arrive puts a real sound from the content
// folder there. The tests hold the clip pointers from before the load and check that those same
// objects gain samples. Warnings are captured through the log sink, so a failed load can be told
// from a silent one.
std::string SoundPath(const std::string& name) { return std::string(POPWAVE_SOURCE_DIR) + "/content/sounds/" + name; }

class DeferredSoundsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so tests share neither files nor clips, which the audio
    // keeps by path. Leftovers of an earlier run are removed first.
    folder = fs::temp_directory_path() / ("popwave_deferred_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    previousSink = Log::SetSink([this](LogLevel level, std::string_view line) {
      if (level == LogLevel::Warning) warnings.emplace_back(line);
    });
    Audio::DeferLoading(true);
  }
  void TearDown() override {
    Audio::DeferLoading(false);
    // The installed sink captures this fixture, so it must be replaced before the fixture is
    // destroyed.
    Log::SetSink(std::move(previousSink));
    fs::remove_all(folder);
  }
  // The file arriving: a copy of one of the game's own sounds.
  std::string Arrive(const std::string& name, const std::string& as) {
    fs::copy_file(SoundPath(name), folder / as, fs::copy_options::overwrite_existing);
    return (folder / as).string();
  }
  std::string Later(const std::string& name) const { return (folder / name).string(); }

  fs::path folder;
  Log::Sink previousSink;
  std::vector<std::string> warnings;
};

TEST_F(DeferredSoundsTest, AClipHandedOutBeforeItsFileIsSilentSharedAndFilledInPlace) {
  const auto early = Audio::LoadClip(Later("pop.wav"));
  ASSERT_NE(early, nullptr);
  EXPECT_TRUE(early->samples.empty()) << "nothing is read while loading is deferred";
  EXPECT_EQ(early->name, "pop");
  EXPECT_EQ(Audio::LoadClip(Later("pop.wav")), early) << "one clip per path";

  Arrive("pop.wav", "pop.wav");
  // The result counts the clips filled, and the call also ends the deferral, as the next check
  // shows.
  EXPECT_EQ(Audio::LoadDeferredClips(), 1);
  EXPECT_FALSE(Audio::LoadingDeferred());

  Audio::DeferLoading(false);
  // Loaded from another path, so it is a separate clip read directly, a fair reference for the one
  // filled in place.
  const auto direct = Audio::LoadClip(SoundPath("pop.wav"));
  EXPECT_EQ(early->samples, direct->samples) << "the held clip now holds the file's sound";
  EXPECT_EQ(early->sampleRateHz, direct->sampleRateHz);
  EXPECT_EQ(Audio::LoadClip(Later("pop.wav")), early) << "a later load hands out the clip already held";
  EXPECT_TRUE(warnings.empty());
}

TEST_F(DeferredSoundsTest, AVoiceHoldingTheSilentClipPlaysTheSoundOnceItHasArrived) {
  Audio::UseOutput(std::make_unique<NullAudioOutput>());
  const auto clip = Audio::LoadClip(Later("click.wav"));
  const VoiceId voice = Audio::CreateVoice();
  Audio::Play(voice, clip, 1.0f);
  EXPECT_FALSE(Audio::IsPlaying(voice)) << "a silent clip plays nothing";

  Arrive("click.wav", "click.wav");
  ASSERT_EQ(Audio::LoadDeferredClips(), 1);
  // Filling the clip does not start a voice by itself; the sound is heard at the next Play, with
  // the same voice and clip pointer.
  Audio::Play(voice, clip, 1.0f);
  EXPECT_TRUE(Audio::IsPlaying(voice));
  Audio::DestroyVoice(voice);
  Audio::UseOutput(nullptr);
}

TEST_F(DeferredSoundsTest, AFileThatDoesNotArriveOrDoesNotDecodeStaysSilentAndSaysSoTheOthersLoad) {
  const auto missing = Audio::LoadClip(Later("never.wav"));
  const auto broken = Audio::LoadClip(Later("broken.wav"));
  const auto good = Audio::LoadClip(Later("blip.wav"));
  // This file is there but cannot be decoded, while never.wav does not exist at all. Both clips
  // stay empty and neither stops blip.wav from loading, so the count is 1.
  std::ofstream(Later("broken.wav"), std::ios::binary) << "RIFF not a wave at all";
  Arrive("blip.wav", "blip.wav");

  EXPECT_EQ(Audio::LoadDeferredClips(), 1);
  EXPECT_TRUE(missing->samples.empty());
  EXPECT_TRUE(broken->samples.empty());
  EXPECT_FALSE(good->samples.empty());
  ASSERT_EQ(warnings.size(), 2u);
  // The broken file is reported first although the missing one was requested first, so the
  // warnings don't follow the order of requests.
  EXPECT_NE(warnings[0].find("broken.wav"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[1].find("never.wav"), std::string::npos) << warnings[1];
}

TEST_F(DeferredSoundsTest, AClipNobodyHoldsAnyMoreIsNotLoaded) {
  // The returned pointer is the only one the caller gets, and it is gone at the end of this
  // statement.
  Audio::LoadClip(Later("pluck.wav"));  // dropped at once
  const auto held = Audio::LoadClip(Later("pop.wav"));
  Arrive("pluck.wav", "pluck.wav");
  Arrive("pop.wav", "pop.wav");
  // Both files have arrived, so a count of 1 can only mean that the clip without a holder was
  // skipped.
  EXPECT_EQ(Audio::LoadDeferredClips(), 1);
  EXPECT_FALSE(held->samples.empty());
}

}  // namespace
