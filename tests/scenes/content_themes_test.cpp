// The shipped theme list: fifteen themes in shop order, one per effect after the first
// two, each complete and with the decoration its effect reads; the loader's checks of an
// effect's decoration; and every theme played on the real play scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "gameplay/enemy.h"
#include "gameplay/spawner.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/headless/null_audio_output.h"
#include "platform/log.h"
#include "platform/memory_saved_values.h"
#include "platform/object.h"
#include "platform/particle_system.h"
#include "platform/physics2d.h"
#include "platform/random.h"
#include "platform/saved_values.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/sprite_renderer.h"
#include "scenes/content.h"
#include "scenes/play_scene.h"
#include "gameplay/effect.h"
#include "themes/effects/mask.h"
#include "themes/register_effects.h"
#include "themes/themes.h"

namespace {

// The content is read from the source tree through an absolute prefix, so the tests don't depend
// on the directory they are started in. POPWAVE_SOURCE_DIR has to be defined by the build as a
// string.
const std::string kContentDir = std::string(POPWAVE_SOURCE_DIR) + "/content";

// Thirteen names, one for each of themes 2 to 14. They must match behaviourName letter for letter,
// since the shop test compares the two as sets of strings.
const std::vector<std::string> kEffects = {"Alien", "Blackhole", "Bomb",  "Bubble", "Eyeball", "Faces",      "Knob",
                                           "Mask",  "Mouth",     "Noise", "Robot",  "Square",  "Transparent"};

// Loads the real content afresh for each test, with silent audio, a log that is kept for
// inspection, and an empty scene in which decorations can be instantiated.
class ShippedThemes : public ::testing::Test {
 protected:
  void SetUp() override {
    Audio::UseOutput(std::make_unique<NullAudioOutput>());
    // The sink goes in before the content is loaded, so whatever the loader reports ends up in
    // warnings. The line is only a view and is copied into a string to outlive the call.
    previousSink = Log::SetSink([this](LogLevel level, std::string_view line) {
      if (level != LogLevel::Info) warnings.emplace_back(line);
    });
    content = LoadGameContent(kContentDir);
    // A bare scene is enough for Instantiate. The tests use engine.scene() without running a
    // frame, so this first load has to take effect at once.
    engine.AddScene(0, "Scratch", [](Scene&) {});
    engine.LoadScene(0);
  }
  void TearDown() override {
    // The installed sink captures this fixture, so it must be replaced before the fixture is
    // destroyed.
    Log::SetSink(std::move(previousSink));
    Audio::UseOutput(nullptr);
  }
  const std::vector<Theme>& list() const { return content.themes->list; }

  GameContent content;
  Engine engine;
  // Every line logged above or below Info since SetUp, in order.
  std::vector<std::string> warnings;
  Log::Sink previousSink;
};

TEST_F(ShippedThemes, FifteenInShopOrderOneForEachEffectAtRisingPrices) {
  // The size is asserted, not just expected, because the lines below index the list.
  ASSERT_EQ(list().size(), 15u);
  EXPECT_TRUE(list()[0].HasSkin());
  EXPECT_TRUE(list()[0].behaviourName.empty()) << "bubbles: no effect";
  EXPECT_FALSE(list()[1].HasSkin()) << "the random pick";
  std::set<std::string> effects;
  // Thirteen themes remain from id 2 on. Their names go into a set, so a repeated effect leaves it
  // with fewer than thirteen entries and the comparison with kEffects fails, just as a missing or
  // unknown effect does. Prices are compared from id 3 on, each with the theme before it, and
  // equal prices fail.
  for (size_t id = 2; id < list().size(); ++id) {
    effects.insert(list()[id].behaviourName);
    if (id > 2) {
      EXPECT_GT(list()[id].price, list()[id - 1].price) << id;
    }
  }
  EXPECT_EQ(effects, std::set<std::string>(kEffects.begin(), kEffects.end()));
  EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST_F(ShippedThemes, EveryThemeIsAFinishedLook) {
  std::set<std::string> soundNames;
  // Themes refer to sounds by name, so the names are gathered first to find a theme whose sound
  // was never listed.
  for (const auto& [name, clip] : content.sounds) soundNames.insert(name);
  std::set<std::string> backgrounds;
  for (size_t id = 0; id < list().size(); ++id) {
    SCOPED_TRACE(id);
    const Theme& theme = list()[id];
    EXPECT_TRUE(theme.displayImage);
    EXPECT_TRUE(theme.background);
    EXPECT_TRUE(soundNames.count(theme.sound));
    // The plain first theme and the random pick need only a shop image, a background and a sound.
    // The stricter checks below are for the themes with an effect.
    if (id < 2) continue;
    EXPECT_TRUE(theme.HasSkin());
    EXPECT_TRUE(theme.explosion) << "its own explosion";
    // insert reports false for a path already in the set, which catches two themes sharing a
    // background. Theme 0 never reaches this line, so its path is compared separately below.
    EXPECT_TRUE(backgrounds.insert(theme.background->path).second) << "its own background";
    EXPECT_NE(theme.background->path, list()[0].background->path);
    for (int d = 1; d <= 5; ++d) {
      ASSERT_GE(theme.difficultyColors.size(), 5u);
      // Difficulty d uses slot d - 1, so difficulty 5 reads slot 4. A theme with a singleSkin
      // shows one sprite for all difficulties and needs no such slots.
      if (!theme.singleSkin) {
        EXPECT_TRUE(theme.difficultySkins[static_cast<size_t>(d - 1)]) << d;
      }
    }
  }
  // Checks the opposite direction: each of these four sounds is used by at least one theme.
  std::set<std::string> sounds;
  for (const Theme& theme : list()) sounds.insert(theme.sound);
  for (const char* name : {"blip", "pluck", "boom", "splash"}) EXPECT_TRUE(sounds.count(name)) << name;
}

// Returns the first match as a reference into the list, so the list must outlive it. A missing
// effect throws, which the test framework reports as a failure of the calling test.
const Theme& WithEffect(const std::vector<Theme>& list, const std::string& effect) {
  for (const Theme& theme : list)
    if (theme.behaviourName == effect) return theme;
  throw std::runtime_error("no theme has " + effect);
}

TEST_F(ShippedThemes, EachEffectFindsTheDecorationShapeItReads) {
  Scene& scene = engine.scene();
  // Instantiates a new copy of the effect's childPrefab in the scratch scene on each call, so the
  // shape is checked on real objects and not on the parsed data.
  auto decoration = [&](const std::string& effect) -> Object& {
    const Theme& theme = WithEffect(list(), effect);
    EXPECT_TRUE(theme.childPrefab) << effect;
    return scene.Instantiate(*theme.childPrefab);
  };
  for (const char* effect : {"Alien", "Robot"}) EXPECT_TRUE(decoration(effect).GetBehaviour<SpriteRenderer>()) << effect;
  Object& glow = decoration("Blackhole");
  EXPECT_TRUE(glow.GetBehaviour<SpriteRenderer>());
  // Child 1 is the second child, so two are required before GetChild(1) is used. The particles
  // must sit on exactly that child.
  ASSERT_GE(glow.ChildCount(), 2);
  EXPECT_TRUE(glow.GetChild(1)->GetBehaviour<ParticleSystem>());
  Object& eye = decoration("Eyeball");
  ASSERT_GE(eye.ChildCount(), 1);
  EXPECT_TRUE(eye.GetChild(0)->GetBehaviourInChildren<SpriteRenderer>(true)) << "the iris shows something";
  // The result is unused: for Mouth it is enough that a childPrefab exists, which the lambda
  // checks.
  decoration("Mouth");
  EXPECT_TRUE(WithEffect(list(), "Mask").extraRef);
  const Theme& dials = WithEffect(list(), "Knob");
  ASSERT_EQ(dials.difficultySkins.size(), 5u) << "five frames of a dial";
  for (const SpriteRef& frame : dials.difficultySkins) EXPECT_TRUE(frame);
  const Theme& faces = WithEffect(list(), "Faces");
  // Faces accepts either form: one expandedSkin for all difficulties, or a list in which every
  // slot holds a sprite.
  EXPECT_TRUE(faces.expandedSkin || std::all_of(faces.expandedSkins.begin(), faces.expandedSkins.end(),
                                                [](const SpriteRef& s) { return static_cast<bool>(s); }));
  EXPECT_TRUE(faces.freezeRotation) << "faces stay upright";
  // Compared with the default of a fresh Theme, so the check still holds if that default is
  // changed.
  EXPECT_LT(WithEffect(list(), "Blackhole").gravity, Theme{}.gravity) << "black holes sink less";
}

// --- The loader's effect checks, on small theme lists ---

struct EffectDataCase {
  // Used as the last part of the test name, so it may hold only letters, digits and underscores
  // and must be unique in the list.
  std::string label;
  std::string theme;    // the JSON of the one theme after the first
  std::string warning;  // a part of the one line logged; empty: none
};

class EffectData : public ::testing::TestWithParam<EffectDataCase> {};

TEST_P(EffectData, ADecorationLackingWhatItsEffectReadsLoadsWithOneLine) {
  // ParseThemes is called directly here, so the behaviours are registered first. Each case
  // registers them again, so the call has to bear repetition within one process.
  RegisterGameBehaviours();
  std::vector<std::string> lines;
  // The sink captures a local vector. It is put back right after parsing, before any assertion can
  // leave the function early.
  Log::Sink previous = Log::SetSink([&](LogLevel level, std::string_view line) {
    if (level == LogLevel::Warning) lines.emplace_back(line);
  });
  // A plain theme comes first, so the theme under test has index 1. That is why the expected line
  // names /themes/1 and theme 1.
  const std::string text = R"({"themes": [{"singleSkin": "sprites/blob_white.svg"}, )" + GetParam().theme + "]}";
  const ThemeList themes = ParseThemes(nlohmann::json::parse(text), "themes.json", kContentDir);
  Log::SetSink(previous);
  // An incomplete decoration only earns a warning: the theme stays in the list.
  EXPECT_EQ(themes.list.size(), 2u);
  if (GetParam().warning.empty()) {
    EXPECT_TRUE(lines.empty()) << lines.front();
    return;
  }
  // Exactly one line, so a single mistake must not be reported twice or set off further warnings.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("themes.json: /themes/1: theme 1"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(GetParam().warning), std::string::npos) << lines[0];
}

// Fragments of a JSON object without their outer braces. The cases below join them inside braces,
// with commas of their own, to build a theme or a childPrefab.
const std::string kSkin = R"("singleSkin": "sprites/blob_white.svg")";
const std::string kSprite = R"("sprite": {"image": "sprites/eyes.svg"})";
const std::string kSparks = R"("particles": {"image": "sprites/particle.svg"})";

// Each case leaves out one thing its effect reads, or nothing. BlackholeWithoutParticles has the
// sprite and two children, but children/1 is an empty object, so only the particles are lacking;
// BlackholeComplete differs just by putting them there.
INSTANTIATE_TEST_SUITE_P(
    Content, EffectData,
    ::testing::Values(
        EffectDataCase{"AlienWithoutDecoration", "{" + kSkin + R"(, "behaviourName": "Alien"})",
                       "has the effect Alien but not a childPrefab with a sprite"},
        EffectDataCase{"RobotDecorationWithoutSprite",
                       "{" + kSkin + R"(, "behaviourName": "Robot", "childPrefab": {"name": "Visor"}})",
                       "a childPrefab with a sprite"},
        EffectDataCase{"BlackholeWithoutParticles",
                       "{" + kSkin + R"(, "behaviourName": "Blackhole", "childPrefab": {)" + kSprite +
                           R"(, "children": [{}, {}]}})",
                       "whose children/1 has particles"},
        EffectDataCase{"BlackholeComplete",
                       "{" + kSkin + R"(, "behaviourName": "Blackhole", "childPrefab": {)" + kSprite +
                           R"(, "children": [{}, {)" + kSparks + "}]}}",
                       ""},
        EffectDataCase{"EyeballWithoutIris",
                       "{" + kSkin + R"(, "behaviourName": "Eyeball", "childPrefab": {)" + kSprite + "}}",
                       "a childPrefab with a child (the iris)"},
        EffectDataCase{"MouthWithoutDecoration", "{" + kSkin + R"(, "behaviourName": "Mouth", "childPrefab": null})",
                       "a childPrefab (the mouth)"},
        EffectDataCase{"MaskWithoutExtra", "{" + kSkin + R"(, "behaviourName": "Mask"})", "an extraRef"},
        EffectDataCase{"KnobWithoutFrames", "{" + kSkin + R"(, "behaviourName": "Knob", "difficultySkins": []})",
                       "difficultySkins frames of a dial"},
        EffectDataCase{"BubbleNeedsNothing", "{" + kSkin + R"(, "behaviourName": "Bubble"})", ""}),
    [](const auto& param) { return param.param.label; });

TEST(EffectDataFaces, TooFewExpandedSpritesForTheDifficultiesAreRefused) {
  RegisterGameBehaviours();
  // Turns the outcome into text, so that a refusal and a success can both be checked by comparing
  // strings.
  const auto parse = [](const std::string& faces) {
    const std::string text = R"({"themes": [{"singleSkin": "sprites/blob_white.svg"}, )" + faces + "]}";
    try {
      // The enemy difficulties passed here are 1, 2 and 3, which need slots 0, 1 and 2. A list of
      // two sprites fills slots 0 and 1, so the message names slot 2 for difficulty 3.
      ParseThemes(nlohmann::json::parse(text), "themes.json", kContentDir, {{}, {1, 2, 3}});
    } catch (const ContentError& error) {
      return std::string(error.what());
    }
    return std::string("(no error)");
  };
  // Unlike the decoration checks above, this one throws and stops the load. The whole message is
  // compared, including the JSON that was found.
  EXPECT_EQ(parse(R"({"singleSkin": "sprites/blob_white.svg", "behaviourName": "Faces",
                      "expandedSkins": ["sprites/eyes.svg", "sprites/eyes.svg"]})"),
            "themes.json: /themes/1/expandedSkins: expected an expanded sprite for every enemy difficulty (slot 2 "
            "for difficulty 3), or an expandedSkin, for the Faces effect, found the array [\"sprites/eyes.svg\",\"sprites/eyes.svg\"]");
  // With an expandedSkin to fall back on, even an empty list is accepted.
  EXPECT_EQ(parse(R"({"singleSkin": "sprites/blob_white.svg", "behaviourName": "Faces",
                      "expandedSkin": "sprites/eyes.svg", "expandedSkins": []})"),
            "(no error)");
}

TEST(ContentParticles, EmissionOverTimeIsContentData) {
  Engine engine;
  engine.AddScene(0, "Scratch", [](Scene&) {});
  engine.LoadScene(0);
  const ThemeList themes = ParseThemes(nlohmann::json::parse(R"({"themes": [{
      "singleSkin": "sprites/blob_white.svg",
      "childPrefab": {"particles": {"image": "sprites/particle.svg", "burstCount": 0, "rateOverTime": 12.5,
                                    "looping": true, "duration": 3, "maxParticles": 40, "shapeRadius": 0.6,
                                    "scaleWithObject": true, "startSpeedMin": -2, "startSpeedMax": -1}}}]})"),
                                       "t.json", kContentDir);
  auto* particles = engine.scene().Instantiate(*themes.list[0].childPrefab).GetBehaviour<ParticleSystem>();
  ASSERT_TRUE(particles);
  // Most values here are exact in binary. 0.6 is not, so shapeRadius is compared with a float
  // literal, not a double.
  EXPECT_EQ(particles->rateOverTime, 12.5f);
  EXPECT_TRUE(particles->looping);
  EXPECT_EQ(particles->duration, 3);
  EXPECT_EQ(particles->maxParticles, 40);
  EXPECT_EQ(particles->shapeRadius, 0.6f);
  EXPECT_TRUE(particles->scaleWithObject);
  EXPECT_EQ(particles->startSpeedMin, -2);
  // No frame has run and burstCount is 0, so the system has to count as emitting without a burst.
  EXPECT_TRUE(particles->IsEmitting());
}

// --- Every theme on the real play scene ---

class EveryThemeInPlay : public ::testing::TestWithParam<int> {
 protected:
  // Installs process-wide state: saved values held in memory, so a run can't read or change real
  // progress, a silent output, a log that drops everything, a fixed portrait screen and a fixed
  // seed that makes the random choices repeatable.
  void SetUp() override {
    previousStore = SavedValues::Install(std::make_unique<MemorySavedValues>());
    Audio::UseOutput(std::make_unique<NullAudioOutput>());
    previousSink = Log::SetSink([](LogLevel, std::string_view) {});
    Screen::SetSize(540, 960);
    Random::Seed(3);
  }
  void TearDown() override {
    // The preview theme and the layer switches are static and outlive the Engine, which is local
    // to the test body and already gone here. Left set, they would leak into the next test.
    Themes::previewTheme.reset();
    Physics2D::ResetLayerCollisions();
    Log::SetSink(std::move(previousSink));
    Audio::UseOutput(nullptr);
    SavedValues::Install(std::move(previousStore));
  }
  std::unique_ptr<SavedValues> previousStore;
  Log::Sink previousSink;
};

TEST_P(EveryThemeInPlay, EnemiesAppearGetHeldReleasedAndPopped) {
  // Static, so the content is loaded once for all themes in a process. Enemies point into its
  // theme list, so it must outlive every Engine built from it.
  static const GameContent content = LoadGameContent(kContentDir);
  const int id = GetParam();
  // Set before the scene is built, so the whole run uses this theme.
  Themes::previewTheme = id;
  Engine engine;
  engine.AddScene(0, "Play", [](Scene& scene) { BuildPlayScene(scene, content); });
  engine.LoadScene(0);
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) engine.RunFrame(1 / 60.0f);
  };
  // Four seconds of play at 60 frames a second, enough for at least three enemies to appear.
  frames(240);
  std::vector<Enemy*> enemies = engine.scene().FindAll<Enemy>();
  ASSERT_GE(enemies.size(), 3u);
  // Theme 1 is the random pick, so no particular theme can be expected. For the others the
  // pointers are compared, so an enemy must refer to the list's own entry.
  const Theme* expected = id == 1 ? nullptr : &content.themes->list[static_cast<size_t>(id)];
  for (Enemy* e : enemies) {
    if (expected) {
      EXPECT_EQ(e->theme, expected);
    }
  }
  // Weak: the spawner may merge any of them away while they are held.
  Weak<Enemy> held(enemies[0]), other(enemies[1]), third(enemies[2]);
  // Half a second of holding. Growing by 2% a frame makes the first enemy about 1.8 times its size
  // (1.02 to the power 30), while the second is held without growing. Each pointer is tested again
  // every frame, as a merge can clear it.
  for (int f = 0; f < 30; ++f) {
    if (held) {
      held->object().SetLocalScale(held->object().localScale() * 1.02f);
      held->BeingHeld();
    }
    if (other) other->BeingHeld();
    frames(1);
  }
  if (other) other->OnTouchEnded();
  // Both values of Die's argument are exercised, one on the held enemy and one on an enemy that
  // was never touched.
  if (held) held->Die(true);
  if (third) third->Die(false);
  // Three more seconds let whatever the deaths started run on. Enemies alive afterwards must still
  // have a theme.
  frames(180);
  for (Enemy* e : engine.scene().FindAll<Enemy>()) EXPECT_TRUE(e->theme);
  engine.LoadScene(0);  // a second run: the Mask flag and the layer switches start over
  frames(2);             // the load at the end of the frame, then the new scene's start
  EXPECT_FALSE(Mask::backgroundSpawned);
  // All 25 ordered pairs of the enemy layers 7 to 11 must collide again.
  for (int a = 7; a <= 11; ++a)
    for (int b = 7; b <= 11; ++b) EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(a, b));
  frames(60);
}

// TEST_F on a parameterised fixture runs once and shares its SetUp and TearDown, but GetParam must
// not be called in it.
TEST_F(EveryThemeInPlay, TransparentEnemiesPassThroughUntilThePlaySceneIsBuiltAgain) {
  static const GameContent content = LoadGameContent(kContentDir);
  Themes::previewTheme = 12;
  // Guards the fixed index: if the shop order changes, the test stops here and doesn't go on to
  // check another theme's collisions.
  ASSERT_EQ(content.themes->list[12].behaviourName, "Transparent");
  Engine engine;
  engine.AddScene(0, "Play", [](Scene& scene) { BuildPlayScene(scene, content); });
  engine.LoadScene(0);
  for (int i = 0; i < 120; ++i) engine.RunFrame(1 / 60.0f);
  EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(7, 7)) << "an appeared enemy of kind 1 switched its pairs off";
  Themes::previewTheme = 0;
  // The load takes effect during the next frame, so one frame is run before the switch is read.
  engine.LoadScene(0);
  engine.RunFrame(1 / 60.0f);
  EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(7, 7));
  // Two seconds, as long as the Transparent run above, so that enemies have had the same time to
  // appear.
  for (int i = 0; i < 120; ++i) engine.RunFrame(1 / 60.0f);
  EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(7, 7)) << "other themes leave the switches alone";
}

// The end of Range is exclusive, so this gives ids 0 to 14. A theme added to the list needs a
// higher end here to be played.
INSTANTIATE_TEST_SUITE_P(Themes, EveryThemeInPlay, ::testing::Range(0, 15));

}  // namespace
