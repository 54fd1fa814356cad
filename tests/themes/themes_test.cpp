// Dressing enemies and the background with a theme.
#include "tests/gameplay/play_field.h"

#include <set>

#include "platform/behaviour_registry.h"
#include "platform/image.h"
#include "gameplay/effect.h"
#include "themes/effects/mask.h"

namespace {

// An effect with no behaviour of its own: the tests only check that the theme's behaviourName, a
// string, leads to an instance of this type on the enemy.
class Wobble : public Effect {};

// Only the path is set, with no image loaded, so tests tell sprites apart by comparing paths.
SpriteRef FakeSprite(std::string path) {
  auto s = std::make_shared<Sprite>();
  s->path = std::move(path);
  return s;
}

// Adds two distinguishable themes to the play field: id 0 with a skin per difficulty, and id 2
// with one skin and every optional part filled in.
class ThemesTest : public PlayField {
 protected:
  void SetUp() override {
    PlayField::SetUp();
    for (int d = 0; d < 5; ++d) {
      themeList->list[0].difficultySkins[static_cast<size_t>(d)] = FakeSprite("zero-" + std::to_string(d + 1));
      // Red rises with the difficulty, from 0.1 for kind 0 to 0.5 for kind 4, so a tint taken from
      // the wrong index shows.
      themeList->list[0].difficultyColors[static_cast<size_t>(d)] = {0.1f * static_cast<float>(d + 1), 1, 1, 1};
    }
    Theme single;
    single.singleSkin = FakeSprite("single");
    for (int d = 0; d < 5; ++d) single.difficultyColors[static_cast<size_t>(d)] = {1, 0.2f * static_cast<float>(d), 0, 1};
    single.gravity = 0;
    single.freezeRotation = true;
    single.behaviourName = "Wobble";
    single.explosion = std::make_shared<Template>();
    auto decoration = std::make_shared<Template>();
    decoration->name = "Eyes";
    decoration->position = {0, 0.2f, 0};
    decoration->scale = {0.5f, 0.5f, 1};
    single.childPrefab = decoration;
    single.background = FakeSprite("bg");
    single.pixelsPerUnit = 3;
    single.backgroundColor = {0.2f, 0.3f, 0.4f, 1};
    // The list holds a copy, so later changes to single would not reach it. Tests compare theme
    // pointers with addresses inside this list, so add themes here, before an enemy is dressed.
    themeList->list.push_back(single);  // id 2
    BehaviourRegistry::Register<Wobble>("Wobble");
  }

  // Dresses a new enemy of the given kind (0 to 4) in whatever theme the saved selection leads to,
  // so set the selection first. No frame runs here, so the enemy has not started when it is
  // returned.
  Enemy* Dress(int kind) {
    Object& o = scene().Instantiate(*types[static_cast<size_t>(kind)].prefab, spawner->enemyHolder);
    Enemy* e = o.GetBehaviour<Enemy>();
    themes->AddTheme(*e);
    return e;
  }
};

TEST_F(ThemesTest, ASingleSkinServesEveryDifficultyWithItsOwnTint) {
  SavedProgress::SetSelectedTheme(2);
  // Kinds 0 and 3 share the sprite but expect the tints {1, 0, 0, 1} and {1, 0.6, 0, 1}.
  for (int kind : {0, 3}) {
    Enemy* e = Dress(kind);
    auto* sr = e->object().GetBehaviour<SpriteRenderer>();
    EXPECT_EQ(sr->sprite->path, "single");
    EXPECT_EQ(sr->color, themeList->list[2].difficultyColors[static_cast<size_t>(kind)]);
    EXPECT_EQ(e->theme, &themeList->list[2]);
  }
}

TEST_F(ThemesTest, EffectDecorationExplosionAndPhysicsComeWithTheTheme) {
  SavedProgress::SetSelectedTheme(2);
  Enemy* e = Dress(1);
  EXPECT_NE(e->object().GetBehaviour<Wobble>(), nullptr);
  ASSERT_EQ(e->object().ChildCount(), 1);
  Object* eyes = e->object().GetChild(0);
  EXPECT_EQ(eyes->name, "Eyes");
  EXPECT_EQ(eyes->localPosition(), (Vec3{0, 0.2f, 0})) << "the template's transform, local to the enemy";
  EXPECT_EQ(e->enemyExplosionPrefab, themeList->list[2].explosion);
  auto* rb = e->object().GetBehaviour<Rigidbody2D>();
  EXPECT_EQ(rb->gravityScale, 0);
  EXPECT_TRUE(rb->freezeRotation);
  Frame();
  EXPECT_EQ(e->object().GetBehaviour<Wobble>()->enemy, e) << "the enemy starts first and links its effect";
}

TEST_F(ThemesTest, ASkinlessSelectionPicksAmongOwnedThemes) {
  SavedProgress::SetSelectedTheme(1);
  SavedProgress::SetThemeOwned(0, true);
  SavedProgress::SetThemeOwned(1, true);
  SavedProgress::SetThemeOwned(2, true);
  std::set<const Theme*> seen;
  // The set drops repeats. If the three owned themes are equally likely, 60 draws miss theme 2
  // with a chance of (2/3)^60, about 3 in 100 billion.
  for (int i = 0; i < 60; ++i) seen.insert(Dress(0)->theme);
  EXPECT_EQ(seen, (std::set<const Theme*>{&themeList->list[0], &themeList->list[2]}))
      << "a pick of the skinless theme 1 falls back to theme 0";
}

TEST_F(ThemesTest, NothingOwnedOrASelectionOutsideTheListFallsBackToThemeZero) {
  // Theme 1 has no skin and this test grants no ownership; 17 lies past the end of the list and -3
  // before its start.
  for (int32_t selection : {1, 17, -3}) {
    SavedProgress::SetSelectedTheme(selection);
    Enemy* e = Dress(2);
    EXPECT_EQ(e->theme, &themeList->list[0]) << selection;
    // Kind 2 takes skin index 2, whose path counts from one.
    EXPECT_EQ(e->object().GetBehaviour<SpriteRenderer>()->sprite->path, "zero-3");
  }
}

TEST_F(ThemesTest, ASelectedThemeWithASkinIsUsedOwnedOrNotAndAnEmptyNameAttachesNothing) {
  SavedProgress::SetSelectedTheme(0);
  Enemy* e = Dress(0);
  EXPECT_EQ(e->theme, &themeList->list[0]);
  EXPECT_EQ(e->object().GetBehaviour<Effect>(), nullptr);
  EXPECT_EQ(e->object().GetBehaviour<Rigidbody2D>()->gravityScale, 0.05f) << "the record's default gravity";
}

TEST_F(ThemesTest, TheBackgroundTakesTheSelectedThemesImageAndTint) {
  SavedProgress::SetSelectedTheme(2);
  // Set to true beforehand, so the check after the frame proves that starting the themes clears
  // it.
  Mask::backgroundSpawned = true;
  auto* image = scene().CreateObject("Background").AddBehaviour<Image>();
  image->pixelsPerUnitMultiplier = 9;
  Object& other = scene().CreateObject("Themes2");
  auto* dresser = other.AddBehaviour<Themes>();
  dresser->themes = themeList;
  dresser->background = image;
  // The list and the image must be assigned before this frame, in which the new behaviour dresses
  // the background.
  Frame();
  EXPECT_FALSE(Mask::backgroundSpawned);
  EXPECT_EQ(image->sprite->path, "bg");
  EXPECT_EQ(image->pixelsPerUnitMultiplier, 3);
  EXPECT_EQ(image->color, (Color{0.2f, 0.3f, 0.4f, 1}));

  SavedProgress::SetSelectedTheme(0);  // no background sprite: keeps the image, takes the tint
  auto* again = scene().CreateObject("Themes3").AddBehaviour<Themes>();
  again->themes = themeList;
  again->background = image;
  Frame();
  EXPECT_EQ(image->sprite->path, "bg");
  // SetUp gives theme 0 no background colour, so this is the record's default.
  EXPECT_EQ(image->color, Color::Black());
}

}  // namespace
