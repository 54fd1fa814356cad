// The sound registry: lookup by exact name, random pitch, restarts, button clicks.
#include <gtest/gtest.h>

#include "platform/audio.h"
#include "platform/audio_source.h"
#include "platform/button.h"
#include "platform/engine.h"
#include "platform/headless/null_audio_output.h"
#include "platform/random.h"
#include "util/sound.h"

namespace {

// Builds sound registries out of generated clips and reads back what was played from the audio's
// list of recent plays. The clips carry samples, since an empty clip plays nothing. The fixture
// plugs in a null output and clears the list, which is shared between tests, then loads an empty
// scene. Most tests go through MakeRegistry, call Play or click a button, and compare the clip
// names in order. Record name and clip name can differ, which shows which of several records was
// chosen.
std::shared_ptr<const AudioClip> MakeClip(std::string name) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->samples.assign(4410, 0.25f);
  return clip;
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Audio::UseOutput(std::make_unique<NullAudioOutput>());
    Audio::ClearRecentPlays();
    engine.AddScene(0, "t", [](Scene&) {});
    engine.LoadScene(0);
  }
  void TearDown() override { Audio::UseOutput(nullptr); }

  Sound* MakeRegistry(std::vector<std::pair<std::string, std::string>> records) {
    Template t;
    t.name = "Sound";
    // The records are captured by copy and put in the list while the object is built, so the
    // registry has them when it wakes. The source stays null here and is filled in by the
    // registry.
    t.build = [records](Object& o) {
      auto* sound = o.AddBehaviour<Sound>();
      for (auto& [name, clip] : records) sound->sounds.push_back({name, MakeClip(clip), nullptr});
    };
    return engine.scene().Instantiate(t).GetBehaviour<Sound>();
  }
  std::vector<std::string> Played() {
    std::vector<std::string> names;
    for (auto& p : Audio::RecentPlays()) names.push_back(p.clipName);
    return names;
  }
  Engine engine;
};

TEST_F(SoundTest, PlaysTheFirstExactMatchAtAPitchInRange) {
  Sound* sound = MakeRegistry({{"pop", "first"}, {"pop", "second"}, {"click", "click"}});
  EXPECT_EQ(Sound::Instance(), sound);
  EXPECT_EQ(sound->object().GetBehaviours<AudioSource>().size(), 3u) << "one source per record";
  // The scripted float comes back as the pitch itself, not as a fraction of the range.
  Random::ScriptFloats({0.8f});
  sound->Play("pop");
  // Neither a name in other case nor an unknown one plays anything or fails, so the list still
  // holds just one entry.
  sound->Play("Pop");
  sound->Play("missing");
  ASSERT_EQ(Played(), (std::vector<std::string>{"first"}));
  EXPECT_FLOAT_EQ(Audio::RecentPlays()[0].pitch, 0.8f);
  // Many unscripted plays, to check that random pitches stay within 0.8 to 1.2.
  for (int i = 0; i < 50; ++i) sound->Play("click");
  for (auto& p : Audio::RecentPlays()) {
    EXPECT_GE(p.pitch, 0.8f);
    EXPECT_LE(p.pitch, 1.2f);
  }
}

TEST_F(SoundTest, PlayingAgainRestartsTheSameSource) {
  Sound* sound = MakeRegistry({{"pop", "pop"}});
  sound->Play("pop");
  AudioSource* source = sound->sounds[0].source;
  EXPECT_TRUE(source->IsPlaying());
  sound->Play("pop");
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_EQ(Played().size(), 2u);
}

TEST_F(SoundTest, EveryButtonOfTheBuildClicksOnceWhenEverItWasMadeLaterCopiesDoNot) {
  std::vector<Button*> built;
  engine.AddScene(1, "menu", [&](Scene& scene) {
    built.push_back(scene.CreateObject("before").AddBehaviour<Button>());
    Object& registry = scene.CreateObject("Sound");
    // Inactive while the record is added, so that Sound wakes with its list complete.
    registry.SetActive(false);
    registry.AddBehaviour<Sound>()->sounds.push_back({"click", MakeClip("click"), nullptr});
    registry.SetActive(true);
    built.push_back(scene.CreateObject("after").AddBehaviour<Button>());
    Object& hidden = scene.CreateObject("hidden panel");
    hidden.SetActive(false);
    built.push_back(scene.CreateObject("inside the hidden panel", &hidden).AddBehaviour<Button>());
  });
  engine.LoadScene(1);
  engine.RunFrame(0.02f);  // the old scene goes, the menu is built
  engine.RunFrame(0.02f);  // its first frame
  // Activates the hidden panel too, so that the button inside it can be clicked.
  for (Object* root : engine.scene().Roots()) root->SetActive(true);
  for (Button* button : built) {
    // Cleared for each button, so the comparison below proves exactly one click sound, not none or
    // two.
    Audio::ClearRecentPlays();
    button->Click();
    EXPECT_EQ(Played(), (std::vector<std::string>{"click"})) << button->object().name;
  }
  // A copy made once the scene runs (a shop's new row) clicks silently.
  auto* late = engine.scene().CreateObject("late").AddBehaviour<Button>();
  engine.RunFrame(0.02f);
  Audio::ClearRecentPlays();
  late->Click();
  EXPECT_TRUE(Played().empty());
}

TEST_F(SoundTest, ButtonsPresentAtCreationClickEvenWhenHidden) {
  auto* shown = engine.scene().CreateObject("shown").AddBehaviour<Button>();
  Object& hiddenObject = engine.scene().CreateObject("hidden");
  auto* hidden = hiddenObject.AddBehaviour<Button>();
  hiddenObject.SetActive(false);
  // The registry comes after both buttons and must find them itself, including the one on an
  // inactive object.
  MakeRegistry({{"click", "click"}});
  shown->Click();
  EXPECT_EQ(Played().size(), 1u);
  hiddenObject.SetActive(true);
  hidden->Click();
  EXPECT_EQ(Played().size(), 2u);
}

TEST_F(SoundTest, ASecondRegistryTakesOverAndEachClickPlaysOnBoth) {
  auto* button = engine.scene().CreateObject("b").AddBehaviour<Button>();
  MakeRegistry({{"click", "click-a"}});
  // Each registry adds its own listener to the button, so one click plays both clips in order of
  // creation, while Instance names the newer registry.
  Sound* second = MakeRegistry({{"click", "click-b"}});
  EXPECT_EQ(Sound::Instance(), second);
  button->Click();
  EXPECT_EQ(Played(), (std::vector<std::string>{"click-a", "click-b"}));
}

TEST_F(SoundTest, InstanceIsEmptyOnceItsSceneIsGone) {
  MakeRegistry({{"pop", "pop"}});
  engine.AddScene(1, "other", [](Scene&) {});
  engine.LoadScene(1);
  // The scene change happens in the next frame, not in LoadScene, so Instance is checked after it.
  engine.RunFrame(0.1f);
  EXPECT_EQ(Sound::Instance(), nullptr);
}

}  // namespace
