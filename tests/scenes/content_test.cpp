// The game's content files: the real ones load into the kinds, themes and sounds the game
// is built on, and a broken file stops the load with one line naming the file, the JSON
// pointer of the bad value and what was expected there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "gameplay/enemy.h"
#include "platform/audio.h"
#include "platform/behaviour_registry.h"
#include "platform/collider2d.h"
#include "platform/engine.h"
#include "platform/headless/null_audio_output.h"
#include "platform/log.h"
#include "platform/particle_system.h"
#include "platform/rigidbody2d.h"
#include "platform/scene.h"
#include "platform/sprite_renderer.h"
#include "scenes/content.h"
#include "scenes/content_reader.h"

namespace {

// POPWAVE_SOURCE_DIR must come from the build as a string literal; the tests then read the content
// in the source tree and do not depend on the working directory. Constants further down are built
// from this one, and statics in a file are initialised in order of definition, so it has to stay
// above them.
const std::string kContentDir = std::string(POPWAVE_SOURCE_DIR) + "/content";

// Returned by value, so a test can alter its own copy without touching the file or another test's
// data.
nlohmann::json RealFile(const std::string& fileName) { return ReadContentFile(kContentDir, fileName); }

// The size test must come first. With a text of 5 characters and a tail of 6, the unsigned
// subtraction would wrap to a huge position and compare would throw std::out_of_range.
bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Gives a test a live scene to instantiate templates in. The engine is a member, so it exists
// before SetUp and is destroyed after TearDown, which means the audio output is dropped while the
// engine is still alive.
class ContentTest : public ::testing::Test {
 protected:
  // The builder given for scene 0 adds no objects, so those a test examines come from its own
  // Instantiate calls. The null output means that no audio device is needed.
  void SetUp() override {
    Audio::UseOutput(std::make_unique<NullAudioOutput>());
    engine.AddScene(0, "Content", [](Scene&) {});
    engine.LoadScene(0);
  }
  // The output is set on Audio and not on the fixture's engine, so it is reset here by hand to
  // keep it from carrying over into the next test.
  void TearDown() override { Audio::UseOutput(nullptr); }
  Scene& scene() { return engine.scene(); }
  Engine engine;
};

// The position of a kind in the list fixes its layer: kind 0 is on layer 7 and kind 4 on layer 11.
// The count is asserted first because a sixth kind would need a layer outside that range.
TEST_F(ContentTest, EnemyKindsSitOnLayersSevenToElevenAndGrowKindByKind) {
  const GameContent content = LoadGameContent(kContentDir);
  ASSERT_EQ(content.enemyTypes.size(), 5u);
  ASSERT_TRUE(content.explosion);
  for (size_t i = 0; i < content.enemyTypes.size(); ++i) {
    SCOPED_TRACE("kind " + std::to_string(i));
    const EnemyType& type = content.enemyTypes[i];
    ASSERT_TRUE(type.prefab);
    EXPECT_EQ(type.prefab->layer, 7 + static_cast<int>(i));
    // The two layer fields hold different things: the prefab has the layer's index, the type has
    // the bit mask for it. Kind 2 has index 9 and mask 1 << 9 = 512.
    EXPECT_EQ(type.layer, 1 << (7 + i));
    const Vec3 scale = type.prefab->scale;
    EXPECT_EQ(scale.x, scale.y);
    // The first kind has no predecessor to compare with. Since x and y were just found equal,
    // comparing x alone shows that the kind is larger in both directions.
    if (i > 0) {
      EXPECT_GT(scale.x, content.enemyTypes[i - 1].prefab->scale.x);
    }
  }
}

// Instantiates the real templates and reads the result back from the objects, so it covers both
// the parsing and what the template carries over to a new object.
TEST_F(ContentTest, EachKindInstantiatesWithSpriteColliderBodyAndEnemyInThatOrder) {
  const GameContent content = LoadGameContent(kContentDir);
  float previousThreshold = 0;
  for (size_t i = 0; i < content.enemyTypes.size(); ++i) {
    SCOPED_TRACE("kind " + std::to_string(i));
    const Template& prefab = *content.enemyTypes[i].prefab;
    Object& enemyObject = scene().Instantiate(prefab);
    const auto& behaviours = enemyObject.Behaviours();
    // An ASSERT, not an EXPECT: the fixed indexes 0 to 3 below would read past the end of a
    // shorter list.
    ASSERT_EQ(behaviours.size(), 4u);
    auto* sprite = dynamic_cast<SpriteRenderer*>(behaviours[0].get());
    auto* collider = dynamic_cast<CircleCollider2D*>(behaviours[1].get());
    auto* body = dynamic_cast<Rigidbody2D*>(behaviours[2].get());
    auto* enemy = dynamic_cast<Enemy*>(behaviours[3].get());
    // dynamic_cast gives null for a behaviour of another type, so this one check proves both the
    // types and their order, and it guards the dereferences that follow.
    ASSERT_TRUE(sprite && collider && body && enemy);

    // Difficulty counts from one while the list counts from zero: kind 0 has difficulty 1, layer 7
    // and enemy_1.svg, kind 4 has difficulty 5, layer 11 and enemy_5.svg. The sorting order and
    // the score follow the same number.
    const int difficulty = static_cast<int>(i) + 1;
    EXPECT_EQ(enemyObject.layer(), 7 + static_cast<int>(i));
    ASSERT_TRUE(sprite->sprite);
    EXPECT_TRUE(EndsWith(sprite->sprite->path, "sprites/enemy_" + std::to_string(difficulty) + ".svg"));
    EXPECT_EQ(sprite->sortingOrder, difficulty);
    EXPECT_FLOAT_EQ(collider->radius, 0.5f);
    // Bounce and drag are held to ranges, so the content can be tuned inside them without a change
    // here. A value outside them fails even if the parser accepts it.
    EXPECT_GE(collider->material.bounciness, 0.3f);
    EXPECT_LE(collider->material.bounciness, 0.5f);
    EXPECT_EQ(body->bodyType, BodyType::Dynamic);
    EXPECT_GT(body->drag, 0.0f);
    EXPECT_LT(body->drag, 0.5f);

    EXPECT_EQ(enemy->difficulty, difficulty);
    EXPECT_EQ(enemy->score, difficulty);
    // The start size and the template's scale must agree, or a new enemy would appear at a size
    // other than the one its own field states.
    EXPECT_FLOAT_EQ(enemy->startSize, prefab.scale.x);
    EXPECT_GT(enemy->thresholdSize, enemy->startSize);
    // Thresholds must rise strictly from kind to kind. previousThreshold starts at 0, so for kind
    // 0 this just asks for a positive value; from kind 1 on it compares with the kind before.
    EXPECT_GT(enemy->thresholdSize, previousThreshold);
    previousThreshold = enemy->thresholdSize;
    EXPECT_FLOAT_EQ(enemy->deathDuration, 0.3f);
    EXPECT_GT(enemy->maxRandomVelocity, 0.0f);
    // Each kind's enemy must refer to the explosion the content itself holds, not to another one
    // that looks alike.
    EXPECT_EQ(enemy->enemyExplosionPrefab, content.explosion);
  }
}

TEST_F(ContentTest, ExplosionIsAParticleBurst) {
  const GameContent content = LoadGameContent(kContentDir);
  Object& explosion = scene().Instantiate(*content.explosion);
  auto* particles = explosion.GetBehaviour<ParticleSystem>();
  ASSERT_TRUE(particles);
  ASSERT_TRUE(particles->sprite);
  EXPECT_TRUE(EndsWith(particles->sprite->path, "sprites/particle.svg"));
  // Needed for the particle count below to mean anything: with a burst of 0, an effect that
  // emitted nothing would pass that comparison too.
  EXPECT_GT(particles->burstCount, 0);
  EXPECT_GT(particles->lifetimeSeconds, 0);
  EXPECT_TRUE(particles->fadeOut);
  EXPECT_EQ(particles->Particles().size(), static_cast<size_t>(particles->burstCount));  // it bursts on creation
}

// Pins the two list positions that have a fixed role: index 0 is the free theme with a skin for
// each difficulty, index 1 the free one without a skin. Further themes may follow in any number.
TEST_F(ContentTest, ThemesAreTheSkinnedFirstThemeThenTheRandomPick) {
  const GameContent content = LoadGameContent(kContentDir);
  ASSERT_TRUE(content.themes);
  ASSERT_GE(content.themes->list.size(), 2u);
  const Theme& first = content.themes->list[0];
  EXPECT_TRUE(first.HasSkin());
  ASSERT_EQ(first.difficultySkins.size(), 5u);
  // Slot d dresses difficulty d + 1, so slot 0 must hold enemy_1.svg and slot 4 enemy_5.svg.
  for (size_t d = 0; d < 5; ++d) {
    ASSERT_TRUE(first.difficultySkins[d]);
    EXPECT_TRUE(EndsWith(first.difficultySkins[d]->path, "enemy_" + std::to_string(d + 1) + ".svg"));
  }
  // A theme that gives no price gets 200, so the file has to state 0 explicitly for this theme,
  // and likewise for the random one.
  EXPECT_EQ(first.price, 0);
  EXPECT_EQ(first.sound, "pop");
  ASSERT_TRUE(first.background);
  EXPECT_EQ(first.backgroundColor, Color::White());
  EXPECT_TRUE(first.displayImage);

  const Theme& random = content.themes->list[1];
  EXPECT_FALSE(random.HasSkin());
  EXPECT_EQ(random.price, 0);
  EXPECT_TRUE(random.displayImage);
}

// Sounds are kept as a sequence of name and clip pairs, so the order in the file survives loading.
// More sounds may be added after these two, but inserting one before them fails here.
TEST_F(ContentTest, SoundsArePopAndClickInFileOrder) {
  const GameContent content = LoadGameContent(kContentDir);
  ASSERT_GE(content.sounds.size(), 2u);
  EXPECT_EQ(content.sounds[0].first, "pop");
  EXPECT_EQ(content.sounds[1].first, "click");
  // Covers any added sound as well: a clip that loaded but holds no samples would play as silence
  // without an error.
  for (const auto& [name, clip] : content.sounds) {
    ASSERT_TRUE(clip) << name;
    EXPECT_FALSE(clip->samples.empty()) << name;
  }
}

// Parses the smallest theme used here, a skin and nothing else, so that the other fields show
// their defaults. The one skin is needed because the first theme may not be without one.
TEST(ContentThemes, FieldsLeftOutKeepTheRecordDefaults) {
  const ThemeList themes =
      ParseThemes(nlohmann::json::parse(R"({"themes": [{"singleSkin": "sprites/blob_white.svg"}]})"), "t.json",
                  kContentDir);
  ASSERT_EQ(themes.list.size(), 1u);
  const Theme& loaded = themes.list[0];
  // The comparisons with this untouched Theme show that the parser leaves absent fields alone,
  // whatever the defaults are. The literal values, such as 200 for the price, catch a change to
  // the defaults themselves, which a comparison of two Themes would let through.
  const Theme made;
  EXPECT_TRUE(loaded.singleSkin);
  EXPECT_EQ(loaded.price, made.price);
  EXPECT_EQ(loaded.price, 200);
  EXPECT_EQ(loaded.sound, "pop");
  EXPECT_FLOAT_EQ(loaded.gravity, 0.05f);
  EXPECT_FLOAT_EQ(loaded.pixelsPerUnit, 1.0f);
  EXPECT_EQ(loaded.backgroundColor, Color::Black());
  EXPECT_EQ(loaded.displayColor, Color::White());
  EXPECT_EQ(loaded.difficultyColors, made.difficultyColors);
  // Both lists have one slot per difficulty even though the JSON names neither, so code may index
  // them by difficulty without checking whether a theme filled them.
  EXPECT_EQ(loaded.difficultySkins.size(), 5u);
  EXPECT_EQ(loaded.expandedSkins.size(), 5u);
  EXPECT_FALSE(loaded.freezeRotation);
  EXPECT_TRUE(loaded.behaviourName.empty());
  // Fails if any one of the five optional references is set; the message will not tell which.
  EXPECT_FALSE(loaded.explosion || loaded.childPrefab || loaded.extraRef || loaded.background || loaded.displayImage);
}

// A theme holds the whole template inside its own JSON and not the name of one defined elsewhere.
// Instantiating it proves that each value reaches the object.
TEST_F(ContentTest, ThemeTemplatesAreWrittenOutInPlace) {
  const ThemeList themes = ParseThemes(nlohmann::json::parse(R"({"themes": [{
      "singleSkin": "sprites/blob_white.svg",
      "childPrefab": {"name": "Eyes", "position": [0, 0.1, 0], "scale": 0.6,
                      "sprite": {"image": "sprites/eyes.svg", "sortingOrder": 6, "color": [0, 0, 0, 1]}}}]})"),
                                       "t.json", kContentDir);
  ASSERT_TRUE(themes.list[0].childPrefab);
  Object& eyes = scene().Instantiate(*themes.list[0].childPrefab);
  EXPECT_EQ(eyes.name, "Eyes");
  EXPECT_EQ(eyes.localPosition(), (Vec3{0, 0.1f, 0}));
  // A single number for the scale applies to all three axes, so 0.6 becomes (0.6, 0.6, 0.6). The
  // explosion cases further down show that an array of three is read per axis.
  EXPECT_EQ(eyes.localScale(), Vec3::One() * 0.6f);
  auto* sprite = eyes.GetBehaviour<SpriteRenderer>();
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->sortingOrder, 6);
  EXPECT_EQ(sprite->color, Color::Black());
}

// An unknown effect is not a content error: the theme loads, keeps the name as written, and the
// problem goes to the log. The warning has to give both the theme's index and its name so that it
// can be found in the file.
TEST(ContentThemes, AnUnregisteredEffectNameLoadsWithOneWarning) {
  std::vector<std::string> warnings;
  // The sink is global, so the previous one is kept to be put back. Other levels are ignored here,
  // and the count below is of warnings alone.
  Log::Sink previous = Log::SetSink([&](LogLevel level, std::string_view line) {
    if (level == LogLevel::Warning) warnings.emplace_back(line);
  });
  const ThemeList themes = ParseThemes(
      nlohmann::json::parse(
          R"({"themes": [{"name": "Knobs", "singleSkin": "sprites/blob_white.svg", "behaviourName": "NoSuchEffect"}]})"),
      "themes.json", kContentDir);
  // Put back before the ASSERT below, which leaves the test at once when it fails. The sink holds
  // a reference to the local warnings and must not stay installed after they are gone.
  Log::SetSink(previous);
  EXPECT_EQ(themes.list[0].behaviourName, "NoSuchEffect");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("theme 0 (\"Knobs\")"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("\"NoSuchEffect\""), std::string::npos) << warnings[0];
}

// Names come from the file and can be of any length, but a log line must stay short. Each name is
// cut to 45 characters plus three dots, so the two take up 96 of the 300 characters allowed.
TEST(ContentThemes, AHugeEffectOrThemeNameIsQuotedByItsStart) {
  std::vector<std::string> warnings;
  // Takes lines of every level, unlike the test above, so the count of one also rules out a second
  // line with the full name at another level.
  Log::Sink previous = Log::SetSink([&](LogLevel, std::string_view line) { warnings.emplace_back(line); });
  nlohmann::json themes = nlohmann::json::parse(R"({"themes": [{"singleSkin": "sprites/blob_white.svg"}]})");
  // The two names use different letters so that the checks below can tell which of them was quoted
  // where.
  themes["themes"][0]["name"] = std::string(200000, 'n');
  themes["themes"][0]["behaviourName"] = std::string(200000, 'e');
  ParseThemes(themes, "themes.json", kContentDir);
  Log::SetSink(previous);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_LT(warnings[0].size(), 300u);
  EXPECT_NE(warnings[0].find("theme 0 (\"" + std::string(45, 'n') + "...\")"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("the effect \"" + std::string(45, 'e') + "...\""), std::string::npos) << warnings[0];
}

// --- Broken files: one real file with one value changed, and the exact line it gives ---

enum class File { Enemies, Themes, Sounds };

// One row of the table below. The pointers index into the real files, so moving a kind or theme
// there changes what a row tests: one row needs theme 14 to have an extraRef with a position.
struct BrokenCase {
  std::string label;
  File file;
  // An empty pointer addresses the root, as in RootNotAnObject, where [1,2] takes the place of the
  // whole document.
  std::string pointer;  // the value replaced; empty with text
  nlohmann::json value;  // discarded: the value at pointer is removed
  std::string expected;
  // GoogleTest finds this by argument-dependent lookup and prints the label for a row, where it
  // would otherwise dump the bytes of the struct.
  friend void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.label; }
};

// The same names are used to read the real file and at the start of the expected lines. The return
// after the switch covers a value that is none of the enumerators.
const char* FileName(File file) {
  switch (file) {
    case File::Enemies: return "enemies.json";
    case File::Themes: return "themes.json";
    case File::Sounds: return "sounds.json";
  }
  return "";
}

// The document is already in memory, so the file name passed on serves to label errors. The
// content folder is still needed because sprite and sound paths are resolved against it.
void Parse(File file, const nlohmann::json& json) {
  switch (file) {
    case File::Enemies: ParseEnemies(json, "enemies.json", kContentDir); break;
    // Themes refer to other files, so their parser also takes the known sound names and enemy
    // difficulties. They are written out here and not loaded: a real theme using a sound outside
    // this list would itself raise the error that the "boing" row expects, and spoil the other
    // rows.
    case File::Themes: ParseThemes(json, "themes.json", kContentDir, {{"pop", "click", "blip", "pluck", "boom", "splash"}, {1, 2, 3, 4, 5}}); break;
    case File::Sounds: ParseSounds(json, "sounds.json", kContentDir); break;
  }
}

// Replaces, adds or removes one value. Writing through a pointer creates a missing key in an
// object, which is how the unknown-key rows put in keys that the real files do not have.
void Change(nlohmann::json& document, const std::string& pointer, const nlohmann::json& value) {
  const nlohmann::json::json_pointer at(pointer);
  if (!value.is_discarded()) {
    document[at] = value;
    return;
  }
  // A value can be erased only through its container, so removal needs a pointer with at least one
  // part; the root has no parent to erase it from.
  nlohmann::json& parent = document[at.parent_pointer()];
  // The last part of a pointer is text, but an array erases by number:
  // "/themes/0/difficultyColors/4" gives the colour list and "4", which becomes index 4. The same
  // text used as a key is right for an object.
  if (parent.is_array())
    parent.erase(static_cast<size_t>(std::stoul(at.back())));
  else
    parent.erase(at.back());
}

// Turns the outcome into text, so that success can be compared like a failure. Other exception
// types pass through and fail the test, which keeps a raw library error from counting as a proper
// content error.
std::string ErrorOf(const std::function<void()>& load) {
  try {
    load();
  } catch (const ContentError& error) {
    return error.what();
  }
  return "(no error)";
}

// A discarded value serves as the mark for removal because JSON text cannot produce one in a
// document, whereas null is a value a row might want to write.
const nlohmann::json kRemove = nlohmann::json::value_t::discarded;

// Needs no engine or scene, since the rows parse documents and instantiate nothing.
class BrokenContent : public ::testing::TestWithParam<BrokenCase> {
 protected:
  void SetUp() override { Audio::UseOutput(std::make_unique<NullAudioOutput>()); }
  void TearDown() override { Audio::UseOutput(nullptr); }
};

// Everything but the one changed value is real, so the real file must load cleanly up to that
// point or a row reports some other error. The full line is compared, so rewording a message means
// updating its rows.
TEST_P(BrokenContent, StopsWithOneLineNamingFilePointerAndExpectation) {
  const BrokenCase& c = GetParam();
  nlohmann::json document = RealFile(FileName(c.file));
  Change(document, c.pointer, c.value);
  EXPECT_EQ(ErrorOf([&] { Parse(c.file, document); }), c.expected);
}

// Must name files that do not exist. Loader errors show the path joined to the content folder,
// while the JSON value in the row is relative to it.
const std::string kMissingSprite = kContentDir + "/sprites/missing.svg";
const std::string kMissingSound = kContentDir + "/sounds/missing.wav";

// Labels become test names, so they must be unique and made of letters and digits. Some
// expectations depend on other values: kind 1 is on layer 8, so moving kind 3 to 8 collides with
// it, and removing colour 4 is reported at the list, since the slot is gone. Long pointers are cut
// at the end: 18 characters of "/kinds/0/collider/" plus 179 of the key plus three dots make 200.
// A long file path loses its start instead, which keeps the file's extension visible.
INSTANTIATE_TEST_SUITE_P(
    Content, BrokenContent,
    ::testing::Values(
        BrokenCase{"WrongType", File::Enemies, "/kinds/2/score", "3",
                   "enemies.json: /kinds/2/score: expected an integer from 0 to 1000000, found the string \"3\""},
        BrokenCase{"MissingRequiredField", File::Enemies, "/kinds/0/layer", kRemove,
                   "enemies.json: /kinds/0/layer: expected an integer from 0 to 31, found nothing"},
        BrokenCase{"LayerOutOfRange", File::Enemies, "/kinds/1/layer", 32,
                   "enemies.json: /kinds/1/layer: expected an integer from 0 to 31, found 32"},
        BrokenCase{"LayerOfAnotherKind", File::Enemies, "/kinds/3/layer", 8,
                   "enemies.json: /kinds/3/layer: expected a layer no other kind uses (kind 1 is on it), found 8"},
        BrokenCase{"ThresholdBelowStart", File::Enemies, "/kinds/4/thresholdSize", 2,
                   "enemies.json: /kinds/4/thresholdSize: expected a number above startSize, found 2"},
        BrokenCase{"UnknownKey", File::Enemies, "/kinds/0/collider/material/bounce", 0.5,
                   "enemies.json: /kinds/0/collider/material/bounce: expected a known key (bounciness, friction), "
                   "found the unknown key \"bounce\""},
        BrokenCase{"MissingSpriteFile", File::Enemies, "/kinds/3/sprite/image", "sprites/missing.svg",
                   "enemies.json: /kinds/3/sprite/image: expected a sprite file that loads (" + kMissingSprite +
                       ": no such file)"},
        BrokenCase{"ParticleSpeedsCrossed", File::Enemies, "/explosion/particles/startSpeedMax", 1,
                   "enemies.json: /explosion/particles/startSpeedMax: expected a number of at least startSpeedMin, "
                   "found 1"},
        BrokenCase{"ColourChannelAboveOne", File::Themes, "/themes/0/difficultyColors/2", {1, 0.5, 2, 1},
                   "themes.json: /themes/0/difficultyColors/2: expected a colour of 4 numbers from 0 to 1 "
                   "[r, g, b, a], found the array [1,0.5,2,1]"},
        BrokenCase{"ColourOfThreeNumbers", File::Themes, "/themes/0/backgroundColor", {1, 1, 1},
                   "themes.json: /themes/0/backgroundColor: expected a colour of 4 numbers from 0 to 1 "
                   "[r, g, b, a], found the array [1,1,1]"},
        BrokenCase{"TooFewColoursForTheKinds", File::Themes, "/themes/0/difficultyColors/4", kRemove,
                   "themes.json: /themes/0/difficultyColors: expected a colour for every enemy difficulty "
                   "(slot 4 for difficulty 5), found the array [[1,1,1,1],[1,1,1,1],[1,1,1,1],[1,1,1,1]]"},
        BrokenCase{"PathOutOfTheContentFolder", File::Themes, "/themes/0/background", "../README.md",
                   "themes.json: /themes/0/background: expected a file path inside the content folder "
                   "(relative, without \"..\"), found the string \"../README.md\""},
        BrokenCase{"AbsolutePath", File::Themes, "/themes/1/displayImage", "/etc/passwd",
                   "themes.json: /themes/1/displayImage: expected a file path inside the content folder "
                   "(relative, without \"..\"), found the string \"/etc/passwd\""},
        BrokenCase{"UnknownThemeKey", File::Themes, "/themes/1/displayColour", {1, 1, 1, 1},
                   "themes.json: /themes/1/displayColour: expected a known key (name, price, singleSkin, "
                   "difficultySkins, expandedSkin, expandedSkins, difficultyColors, sound, behaviourName, "
                   "explosion, childPrefab, background, pixelsPerUnit, backgroundColor, freezeRotation, gravity, "
                   "extraRef, displayImage, displayColor), found the unknown key \"displayColour\""},
        BrokenCase{"SoundNotInTheRegistry", File::Themes, "/themes/0/sound", "boing",
                   "themes.json: /themes/0/sound: expected the name of a sound in sounds.json, "
                   "found the string \"boing\""},
        BrokenCase{"FirstThemeWithoutSkin", File::Themes, "/themes/0/difficultySkins", kRemove,
                   "themes.json: /themes/0: expected a first theme with a skin (singleSkin or "
                   "difficultySkins/0) (enemies fall back to it when no other theme can dress them)"},
        BrokenCase{"MissingSoundFile", File::Sounds, "/sounds/1/file", "sounds/missing.wav",
                   "sounds.json: /sounds/1/file: expected a sound file that loads (" + kMissingSound +
                       ": no such file)"},
        BrokenCase{"SoundNamedTwice", File::Sounds, "/sounds/1/name", "pop",
                   "sounds.json: /sounds/1/name: expected a sound name not given before, found the string "
                   "\"pop\""},
        BrokenCase{"RootNotAnObject", File::Sounds, "", {1, 2},
                   "sounds.json: /: expected an object, found the array [1,2]"},
        // Sizes, masses, speeds and scales that would reach the physics or the renderer.
        BrokenCase{"ColliderRadiusPastBox2dsReach", File::Enemies, "/kinds/0/collider/radius", 1e12,
                   "enemies.json: /kinds/0/collider/radius: expected a number above 0 and at most 100, found 1000000000000.0"},
        BrokenCase{"ColliderOffsetFarAway", File::Enemies, "/kinds/1/collider/offset", {0, -5e9},
                   "enemies.json: /kinds/1/collider/offset: expected 2 numbers [x, y], each from -100 to 100, "
                   "found the array [0,-5000000000.0]"},
        BrokenCase{"StartSizeOfAContinent", File::Enemies, "/kinds/2/startSize", 3e7,
                   "enemies.json: /kinds/2/startSize: expected a number above 0 and at most 100, found 30000000.0"},
        BrokenCase{"ThresholdPastTheLimit", File::Enemies, "/kinds/2/thresholdSize", 101,
                   "enemies.json: /kinds/2/thresholdSize: expected a number from 0 to 100, found 101"},
        BrokenCase{"MassOfAStar", File::Enemies, "/kinds/3/rigidbody/mass", 2e30,
                   "enemies.json: /kinds/3/rigidbody/mass: expected a number above 0 and at most 10000, found 2e+30"},
        BrokenCase{"ExplosionScaleHuge", File::Enemies, "/explosion/scale", 1e30,
                   "enemies.json: /explosion/scale: expected a number from -100 to 100, found 1e+30"},
        BrokenCase{"ExplosionScalePerAxisHuge", File::Enemies, "/explosion/scale", {1, 1e9, 1},
                   "enemies.json: /explosion/scale: expected 3 numbers [x, y, z], each from -100 to 100, "
                   "found the array [1,1000000000.0,1]"},
        BrokenCase{"ParticleGravityHuge", File::Enemies, "/explosion/particles/gravity", {0, -1e30},
                   "enemies.json: /explosion/particles/gravity: expected 2 numbers [x, y], each from -1000 to 1000, "
                   "found the array [0,-1e+30]"},
        BrokenCase{"ParticleSizeHuge", File::Enemies, "/explosion/particles/startSize", 500,
                   "enemies.json: /explosion/particles/startSize: expected a number from 0 to 100, found 500"},
        BrokenCase{"BackgroundTilesOfAnAtom", File::Themes, "/themes/0/pixelsPerUnit", 1e20,
                   "themes.json: /themes/0/pixelsPerUnit: expected a number from 0.01 to 100, found 1e+20"},
        BrokenCase{"DecorationFarAway", File::Themes, "/themes/14/extraRef/position", {0, 1e6, 0},
                   "themes.json: /themes/14/extraRef/position: expected 3 numbers [x, y, z], each from -1000 to 1000, "
                   "found the array [0,1000000.0,0]"},
        // A huge value is quoted by its start, and a huge key or path by a cut version.
        BrokenCase{"UnknownKeyOfAHugeName", File::Enemies, "/kinds/0/collider/" + std::string(200000, 'k'), 1,
                   "enemies.json: /kinds/0/collider/" + std::string(179, 'k') + "...: expected a known key (radius, "
                   "offset, isTrigger, material), found the unknown key \"" + std::string(45, 'k') + "...\""},
        BrokenCase{"SpritePathOfAHugeName", File::Enemies, "/kinds/3/sprite/image", std::string(200000, 'p') + ".svg",
                   "enemies.json: /kinds/3/sprite/image: expected a sprite file that loads (..." +
                       std::string(249, 'p') + ".svg: no such file)"}),
    [](const ::testing::TestParamInfo<BrokenCase>& row) { return row.param.label; });

// Holds raw text and not a changed document, because these faults lie in the text itself and could
// not be expressed as a parsed value.
struct BrokenText {
  std::string label;
  std::string text;
  std::string expected;
  friend void PrintTo(const BrokenText& c, std::ostream* out) { *out << c.label; }
};

// No audio output is set up, since these rows stop at the text and load no sound.
class BrokenJson : public ::testing::TestWithParam<BrokenText> {};

TEST_P(BrokenJson, NamesWhereTheTextGoesWrong) {
  EXPECT_EQ(ErrorOf([&] { ParseContentText(GetParam().text, "sounds.json"); }), GetParam().expected);
}

// Syntax errors are placed by line and column, counted from 1: in TrailingComma the brace after
// the comma is character 15. A repeated key is valid syntax, so it is placed by pointer instead.
// In KeyTwiceDeeper the "c" under "b" does not count against those under "d", as keys must differ
// just within one object.
INSTANTIATE_TEST_SUITE_P(
    Content, BrokenJson,
    ::testing::Values(
        BrokenText{"MissingValue", "{\n  \"sounds\": [\n    {\"name\": }\n  ]\n}",
                   "sounds.json: line 3, column 14: expected valid JSON (syntax error while parsing value - "
                   "unexpected '}'; expected '[', '{', or a literal)"},
        BrokenText{"TrailingComma", "{\"sounds\": [],}",
                   "sounds.json: line 1, column 15: expected valid JSON (syntax error while parsing object key - "
                   "unexpected '}'; expected string literal)"},
        BrokenText{"Empty", "",
                   "sounds.json: line 1, column 1: expected valid JSON (syntax error while parsing value - "
                   "unexpected end of input; expected '[', '{', or a literal)"},
        BrokenText{"KeyTwice", R"({"sounds": [{"name": "pop", "file": "sounds/pop.wav", "name": "click"}]})",
                   "sounds.json: /sounds/0/name: expected each key once in its object, found this one twice"},
        BrokenText{"KeyTwiceDeeper", R"({"a": [1, [], {"b": {"c": 1}, "d": {"c": 1, "c": 2}}]})",
                   "sounds.json: /a/2/d/c: expected each key once in its object, found this one twice"}),
    [](const ::testing::TestParamInfo<BrokenText>& row) { return row.param.label; });

// Builds both the nested texts and the long pointers expected for them; zero times gives an empty
// string.
std::string Repeated(const std::string& piece, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Nesting past the limit stops the parse at the first level too deep, whatever follows:
// a file nested 80,000 arrays deep once overflowed the stack while its error was written.
TEST(ContentNesting, DeeperThanSixtyFourLevelsIsOneLineNamingWhere) {
  // Common end of the expected lines, so the cases differ in the pointer alone.
  const std::string tooDeep = ": expected at most 64 levels of nested arrays and objects, found deeper ones";
  struct Case {
    std::string label;
    std::string text;
    std::string expected;
  };
  // The pointer leads to the first level past the limit, here the 65th, so it has 64 parts. In
  // "after siblings" the outer array counts as a level: the nested ones start at its index 2, and
  // 63 further steps of index 0 reach the same depth. The unclosed text gives the same line as the
  // closed one because parsing stops before its end is reached.
  const std::vector<Case> cases = {
      {"80,000 arrays", Repeated("[", 80000) + Repeated("]", 80000), "sounds.json: " + Repeated("/0", 64) + tooDeep},
      {"80,000 arrays, never closed", Repeated("[", 80000), "sounds.json: " + Repeated("/0", 64) + tooDeep},
      {"65 objects", Repeated("{\"a\":", 65) + "1" + Repeated("}", 65), "sounds.json: " + Repeated("/a", 64) + tooDeep},
      {"after siblings", "[1, 2, " + Repeated("[", 64) + Repeated("]", 64) + "]", "sounds.json: /2" + Repeated("/0", 63) + tooDeep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ErrorOf([&] { ParseContentText(c.text, "sounds.json"); }), c.expected);
  }
  // 64 levels are fine.
  EXPECT_EQ(ErrorOf([&] { ParseContentText(Repeated("[", 64) + Repeated("]", 64), "sounds.json"); }), "(no error)");
}

// A bad value is quoted by its start only, however large it is.
TEST(ContentExcerpts, ABadValueIsQuotedByAShortStart) {
  // JsonValue is given the addresses of the source and of the value, so both are kept in variables
  // that outlive it.
  const ContentSource source{"sounds.json", kContentDir};
  nlohmann::json longArray = nlohmann::json::array();
  for (int i = 0; i < 200000; ++i) longArray.push_back(i);
  nlohmann::json deepArray = 1;
  // Each turn wraps the previous value in a new array of one element, giving 60 levels.
  // json::array makes the wrapping explicit, where plain braces around a single json value can be
  // taken as a copy.
  for (int i = 0; i < 60; ++i) deepArray = nlohmann::json::array({deepArray});
  struct Case {
    std::string label;
    nlohmann::json value;
    std::string expected;
  };
  // The long excerpts stop after 45 characters, counting the opening quote or bracket: a quote and
  // 44 x, or a bracket, a quote and 43 y. The deep array is shortened in the middle instead, with
  // its closing brackets kept, and the short one is quoted whole.
  const std::vector<Case> cases = {
      {"long array", longArray, "sounds.json: /v: expected a string, found the array [0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,..."},
      {"deep array", deepArray, "sounds.json: /v: expected a string, found the array [[[[[[[[[...]]]]]]]]]"},
      {"long string", std::string(1 << 20, 'x'),
       "sounds.json: /v: expected an integer from 0 to 9, found the string \"" + std::string(44, 'x') + "..."},
      {"array of long strings", nlohmann::json::array({std::string(5000, 'y'), "z"}),
       "sounds.json: /v: expected a string, found the array [\"" + std::string(43, 'y') + "..."},
      {"short array", nlohmann::json::array({1, "two", nullptr}), "sounds.json: /v: expected a string, found the array [1,\"two\",null]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Built directly with a made-up pointer, so the excerpt is tested without a content file or
    // parser around it.
    const JsonValue value(&c.value, &source, "/v");
    EXPECT_EQ(ErrorOf([&] {
                // Asks for a type the value does not have, an integer from a string and a string
                // from an array, so that each case ends in an error.
                if (c.value.is_string()) value.Int(0, 9);
                else value.String();
              }),
              c.expected);
  }
}

// The parser's own message quotes what it read; a long token is cut there too.
TEST(ContentExcerpts, AParseErrorQuotesAShortPartOfTheText) {
  const std::string text = "{\"sounds\": \"" + std::string(100000, 'q') + "\n\"}";
  const std::string error = ErrorOf([&] { ParseContentText(text, "sounds.json"); });
  // rfind with position 0 tests for a prefix without searching the rest. What follows the prefix
  // depends on the parser library, so just its length is limited.
  EXPECT_EQ(error.rfind("sounds.json: line 2, column 1: expected valid JSON (syntax error while parsing value - invalid string", 0), 0u) << error;
  EXPECT_LT(error.size(), 300u) << error;
}

// The expected line names enemies.json because that is the first file missing in an empty folder.
// The reason in brackets is the system's own error text.
TEST(ContentFiles, AMissingFileIsNamedWithItsPath) {
  const std::filesystem::path empty = std::filesystem::temp_directory_path() / "popwave_content_test_empty";
  // Succeeds if the folder is already there, for instance after an interrupted run, since nothing
  // is put into it.
  std::filesystem::create_directories(empty);
  EXPECT_EQ(ErrorOf([&] { LoadGameContent(empty.string()); }),
            "enemies.json: expected a readable file at " + (empty / "enemies.json").string() +
                " (No such file or directory)");
  // Reached even when the comparison fails, because EXPECT_EQ lets the test go on where an ASSERT
  // would leave the folder behind.
  std::filesystem::remove_all(empty);
}

}  // namespace
