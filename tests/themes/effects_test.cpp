// The thirteen theme effects on real enemies of a small play field: what each shows while
// held, after a release and at its death, its per-frame work, and what it leaves behind.
#include "tests/gameplay/play_field.h"

#include <cmath>
#include <functional>
#include <string>

#include "platform/behaviour_registry.h"
#include "platform/particle_system.h"
#include "platform/scene.h"
#include "themes/effects/alien.h"
#include "themes/effects/blackhole.h"
#include "themes/effects/bubble.h"
#include "themes/effects/eyeball.h"
#include "themes/effects/knob.h"
#include "themes/effects/mask.h"
#include "themes/effects/square.h"
#include "themes/effects/transparent.h"
#include "themes/register_effects.h"
#include "util/saved_progress.h"

namespace {

// Places enemies under a chosen theme, drives them as touch input would, and reads back their
// sprites, decorations and colliders. UseTheme adds and selects a theme, so it must run before the
// PlaceEnemy calls meant to use it; Hold, OnTouchEnded and Die then take an enemy through its
// states. Skins are in-memory sprites told apart by path, such as n1 or x2. Where exact values
// matter the random draws are scripted, and each script must follow the order in which the code
// draws. Layer collisions, the time scale and the Mask flag outlive an enemy, so the fixture
// resets them.
SpriteRef FakeSprite(std::string path, int sizePx = 256) {
  auto s = std::make_shared<Sprite>();
  s->path = std::move(path);
  s->widthPx = sizePx;
  s->heightPx = sizePx;
  s->pixelsPerUnit = static_cast<float>(sizePx);
  return s;
}

// A decoration template: a root, optionally with a sprite, and children built by the
// given functions.
TemplateRef Decoration(bool sprite, std::vector<std::function<void(Object&)>> children = {}) {
  auto t = std::make_shared<Template>();
  t->name = "Decoration";
  // Captures by value because the template builds its object after this function has returned.
  t->build = [sprite, children](Object& root) {
    if (sprite) root.AddBehaviour<SpriteRenderer>()->sprite = FakeSprite("decoration");
    for (size_t i = 0; i < children.size(); ++i) {
      // Children are attached in list order, which the tests rely on when they fetch one with
      // GetChild(0) or GetChild(1).
      Object& child = root.scene().CreateObject("Part" + std::to_string(i), &root);
      children[i](child);
    }
  };
  return t;
}

// A child builder that adds nothing. It fills a place in the list: {Empty, sparks} puts the
// particle system at child index 1.
void Empty(Object&) {}

// PlayField with the effects registered by name and the shared physics and time settings reset on
// both sides of each test, so neither an earlier test nor this one leaks into the next.
class EffectsTest : public PlayField {
 protected:
  void SetUp() override {
    PlayField::SetUp();
    RegisterGameBehaviours();
    Physics2D::ResetLayerCollisions();
    Time::SetTimeScale(1);
  }
  void TearDown() override {
    Physics2D::ResetLayerCollisions();
    Time::SetTimeScale(1);
    // A static flag: left true, it would tell a later test's Mask that the extra object had
    // already been made.
    Mask::backgroundSpawned = false;
    PlayField::TearDown();
  }

  // A theme with five normal sprites n1..n5, tints, the named effect and the changes the
  // test makes; added to the list and selected.
  Theme& UseTheme(const std::string& effect, const std::function<void(Theme&)>& change = {}) {
    Theme theme;
    for (int d = 1; d <= 5; ++d) {
      // Kind 0 gets n1 and kind 4 gets n5. The red part of the tint rises by 0.2 per step, so the
      // five tints differ.
      theme.difficultySkins[static_cast<size_t>(d - 1)] = FakeSprite("n" + std::to_string(d));
      theme.difficultyColors[static_cast<size_t>(d - 1)] = {0.2f * static_cast<float>(d), 0.5f, 0.5f, 1};
    }
    theme.behaviourName = effect;
    // The change runs before the theme is copied into the list, so it can clear or replace the
    // defaults set above.
    if (change) change(theme);
    themeList->list.push_back(theme);
    // The new theme is the last entry: if the list held 3 before, it now holds 4 and index 3 is
    // selected.
    SavedProgress::SetSelectedTheme(static_cast<int32_t>(themeList->list.size() - 1));
    return themeList->list.back();
  }

  // Grows the enemy to its held value (0 at startSize, 1 at thresholdSize) and reports a
  // frame of holding, as the touch input does.
  static void Hold(Enemy& e, float value) {
    // Linear between the two sizes: with startSize 1 and thresholdSize 3, a value of 0.5 gives
    // size 2.
    const float size = e.startSize + (e.thresholdSize - e.startSize) * value;
    // The size is set before BeingHeld reports it. No frame runs here, so the tests see the
    // effect's direct response to the hold.
    e.object().SetLocalScale(Vec3::One() * size);
    e.BeingHeld();
  }
  static SpriteRenderer& SpriteOf(Enemy& e) { return *e.object().GetBehaviour<SpriteRenderer>(); }
  // The enemy's first child. It is dereferenced unchecked, so the selected theme needs a
  // childPrefab.
  static Object& Decor(Enemy& e) { return *e.object().GetChild(0); }
};

TEST_F(EffectsTest, EveryEffectIsRegisteredUnderItsClassNameAndIsAnEffect) {
  for (const char* name : {"Alien", "Blackhole", "Bomb", "Bubble", "Eyeball", "Faces", "Knob", "Mask", "Mouth",
                           "Noise", "Robot", "Square", "Transparent"}) {
    ASSERT_TRUE(BehaviourRegistry::Has(name)) << name;
    Object& o = scene().CreateObject(name);
    // A non-null cast proves two things at once: the name created a behaviour, and that behaviour
    // derives from Effect.
    EXPECT_NE(dynamic_cast<Effect*>(BehaviourRegistry::AddByName(o, name)), nullptr) << name;
  }
  EXPECT_FALSE(BehaviourRegistry::Has("bubble")) << "names are case-sensitive";
}

TEST_F(EffectsTest, FacesShowsTheExpandedSpriteOnlyAboveHalfWay) {
  UseTheme("Faces", [](Theme& t) {
    for (int d = 1; d <= 5; ++d) t.expandedSkins[static_cast<size_t>(d - 1)] = FakeSprite("x" + std::to_string(d));
  });
  Enemy* e = PlaceEnemy(1, {0, 0});
  struct Case {
    float value;
    const char* sprite;
  };
  // Kind 1 uses index 1 of both lists, hence n2 and x2. Exactly 0.5 still counts as normal, and
  // the last case comes down from 1 to show that the swap is undone while still held.
  for (Case c : {Case{0, "n2"}, Case{0.5f, "n2"}, Case{0.51f, "x2"}, Case{1, "x2"}, Case{0.25f, "n2"}}) {
    Hold(*e, c.value);
    EXPECT_EQ(SpriteOf(*e).sprite->path, c.sprite) << c.value;
  }
  Hold(*e, 0.9f);
  e->OnTouchEnded();
  EXPECT_EQ(SpriteOf(*e).sprite->path, "n2") << "a release shows the normal sprite";
  // No frame runs between the two deaths, so the same enemy can be asked for both outcomes.
  e->Die(false);
  EXPECT_EQ(SpriteOf(*e).sprite->path, "n2");
  e->Die(true);
  EXPECT_EQ(SpriteOf(*e).sprite->path, "x2") << "a pop shows the expanded sprite";
}

TEST_F(EffectsTest, FacesWithTooFewExpandedSpritesKeepsTheNormalOne) {
  // A list of one sprite: kind 3 would need index 3 and keeps n4, while kind 0 finds x1 at index
  // 0.
  UseTheme("Faces", [](Theme& t) { t.expandedSkins = {FakeSprite("x1")}; });
  Enemy* e = PlaceEnemy(3, {0, 0});
  Hold(*e, 1);
  EXPECT_EQ(SpriteOf(*e).sprite->path, "n4");
  Enemy* first = PlaceEnemy(0, {2, 2});
  Hold(*first, 1);
  EXPECT_EQ(SpriteOf(*first).sprite->path, "x1");
}

TEST_F(EffectsTest, KnobPicksItsFrameByProgress) {
  struct Case {
    float value;
    int frames;
    int frame;
  };
  // With five frames the results match value * 4 rounded down: 0.24 gives 0.96, so frame 0, and
  // 0.99 gives 3.96, so frame 3. Only a full 1 reaches the last frame.
  for (Case c : {Case{0, 5, 0}, Case{0.24f, 5, 0}, Case{0.25f, 5, 1}, Case{0.99f, 5, 3}, Case{1, 5, 4}, Case{0, 1, 0},
                 Case{0.25f, 1, 0}, Case{1, 1, 0}})
    EXPECT_EQ(Knob::FrameFor(c.value, c.frames), c.frame) << c.value << " of " << c.frames;
  EXPECT_EQ(Knob::FrameFor(0.5f, 0), -1) << "no frame to show";
}

TEST_F(EffectsTest, KnobTurnsItsDialWhileTheEnemyKeepsItsSpawnSize) {
  UseTheme("Knob");
  // Kind 2 would normally wear n3. Knob treats the five skins as frames of one dial instead, so
  // the kind does not choose the sprite.
  Enemy* e = PlaceEnemy(2, {0, 0});
  EXPECT_EQ(SpriteOf(*e).sprite->path, "n1") << "a dial starts at its first frame";
  for (auto [value, frame] : {std::pair{0.24f, "n1"}, {0.25f, "n2"}, {0.6f, "n3"}, {1.0f, "n5"}}) {
    Hold(*e, value);
    EXPECT_EQ(SpriteOf(*e).sprite->path, frame) << value;
    // Hold has just enlarged the enemy, so this equality shows that the effect put the size back
    // within the same call.
    EXPECT_EQ(e->object().localScale(), Vec3::One() * e->startSize) << "held at its spawn size";
  }
  e->OnTouchEnded();
  EXPECT_EQ(SpriteOf(*e).sprite->path, "n1");
  e->Die(true);
  EXPECT_EQ(SpriteOf(*e).sprite->path, "n5");
}

TEST_F(EffectsTest, KnobWithoutFramesChangesNoSprite) {
  UseTheme("Knob", [](Theme& t) {
    t.singleSkin = FakeSprite("single");
    // With no difficulty skins there are no frames to pick from, and the single skin has to
    // survive the hold, the release and the pop.
    t.difficultySkins.clear();
  });
  Enemy* e = PlaceEnemy(0, {0, 0});
  Hold(*e, 0.7f);
  e->OnTouchEnded();
  e->Die(true);
  EXPECT_EQ(SpriteOf(*e).sprite->path, "single");
  // Runs the frames after the death as well, 0.4 s at 0.02 s each, so the missing frames are also
  // met there.
  Frames(20);
}

TEST_F(EffectsTest, BombKeepsItsTintUntilHeldThenHeatsAndCoolsToWhite) {
  UseTheme("Bomb");
  Enemy* e = PlaceEnemy(2, {0, 0});
  const Color tint = themeList->list.back().difficultyColors[2];
  EXPECT_EQ(SpriteOf(*e).color, tint) << "before a hold";
  // White to red leaves red at 1 and lowers green and blue together, so half way is (1, 0.5, 0.5).
  Hold(*e, 0.5f);
  EXPECT_EQ(SpriteOf(*e).color.r, 1);
  EXPECT_NEAR(SpriteOf(*e).color.g, 0.5f, 1e-5f) << "half way from white to red";
  EXPECT_NEAR(SpriteOf(*e).color.b, 0.5f, 1e-5f);
  Hold(*e, 1);
  EXPECT_EQ(SpriteOf(*e).color, Color::Red());
  e->OnTouchEnded();
  EXPECT_EQ(SpriteOf(*e).color, Color::White()) << "after a hold: white, not its tint";
  e->Die(false);
  EXPECT_EQ(SpriteOf(*e).color, Color::White());
  // This enemy was never held, so its red can only come from the pop.
  Enemy* popped = PlaceEnemy(0, {2, 2});
  popped->Die(true);
  EXPECT_EQ(SpriteOf(*popped).color, Color::Red());
}

TEST_F(EffectsTest, AlienEyesAndBlackholeGlowFollowTheFingerAndTheKindOfDeath) {
  // The particle system goes on the second child, and playOnAwake is off so that it doesn't start
  // by itself.
  auto sparks = [](Object& o) { o.AddBehaviour<ParticleSystem>()->playOnAwake = false; };
  for (const char* effect : {"Alien", "Blackhole"}) {
    SCOPED_TRACE(effect);
    UseTheme(effect, [&](Theme& t) { t.childPrefab = Decoration(true, {Empty, sparks}); });
    Enemy* popped = PlaceEnemy(0, {-1, 0});
    Enemy* removed = PlaceEnemy(1, {1, 0});
    SpriteRenderer& eyes = *Decor(*popped).GetBehaviour<SpriteRenderer>();
    EXPECT_EQ(eyes.color.a, 0) << "hidden from the start";
    Hold(*popped, 0.4f);
    EXPECT_FLOAT_EQ(eyes.color.a, 0.4f);
    EXPECT_EQ(eyes.color.r, 1) << "only the alpha changes";
    popped->OnTouchEnded();
    EXPECT_EQ(eyes.color.a, 0);
    popped->Die(true);
    EXPECT_EQ(eyes.color.a, 1) << "a pop shows them at full alpha";
    // Held to 0.8 first, so an alpha of 0 after the removal is a real change and not the starting
    // value.
    Hold(*removed, 0.8f);
    removed->Die(false);
    EXPECT_EQ(Decor(*removed).GetBehaviour<SpriteRenderer>()->color.a, 0) << "a removal hides them";
    // Lets both deaths finish before the next effect's enemies are placed at the same spots.
    Frames(20);
  }
}

TEST_F(EffectsTest, BlackholeColoursItsParticlesByDifficultyAndDragsItsEnemy) {
  auto sparks = [](Object& o) { o.AddBehaviour<ParticleSystem>()->playOnAwake = false; };
  UseTheme("Blackhole", [&](Theme& t) { t.childPrefab = Decoration(true, {Empty, sparks}); });
  const Color expected[5] = {{0.7019608f, 1, 0.9882353f, 1}, {0, 0, 1, 1}, {0, 1, 0, 1},
                             {1, 0.92156863f, 0.015686275f, 1}, {1, 0, 0, 1}};
  for (int kind = 0; kind < 5; ++kind) {
    // The five kinds stand one unit apart, from x = -2 to x = 2.
    Enemy* e = PlaceEnemy(kind, {-2.0f + static_cast<float>(kind), 0});
    EXPECT_EQ(Decor(*e).GetChild(1)->GetBehaviour<ParticleSystem>()->startColor, expected[kind]) << kind + 1;
    EXPECT_EQ(e->object().GetBehaviour<Rigidbody2D>()->drag, 2);
  }
}

TEST_F(EffectsTest, MouthAndRobotReadTheirDecoration) {
  UseTheme("Mouth", [](Theme& t) { t.childPrefab = Decoration(true); });
  Enemy* mouth = PlaceEnemy(0, {-1, 0});
  Hold(*mouth, 0.3f);
  // The held value becomes the mouth's height, with x fixed at 1 and z at 0.
  EXPECT_EQ(Decor(*mouth).localScale(), (Vec3{1, 0.3f, 0}));
  mouth->OnTouchEnded();
  EXPECT_EQ(Decor(*mouth).localScale(), (Vec3{1, 0, 0}));
  mouth->Die(true);
  EXPECT_EQ(Decor(*mouth).localScale(), (Vec3{1, 1, 0}));

  // Selecting another theme affects enemies placed from here on; the mouth above is already
  // finished with.
  UseTheme("Robot", [](Theme& t) { t.childPrefab = Decoration(true); });
  Enemy* robot = PlaceEnemy(1, {1, 0});
  SpriteRenderer& visor = *Decor(*robot).GetBehaviour<SpriteRenderer>();
  Hold(*robot, 0.5f);
  // The visor runs from black to red, so the held value is its red channel and alpha stays 1.
  EXPECT_EQ(visor.color, (Color{0.5f, 0, 0, 1}));
  robot->OnTouchEnded();
  EXPECT_EQ(visor.color, Color::Black());
  robot->Die(true);
  EXPECT_EQ(visor.color, Color::Red());
}

// A robot's visor on a dying enemy: drawn right after its own body and before the
// bigger kind made earlier, at the body's fading alpha, frame by frame to nothing.
TEST_F(EffectsTest, ADyingEnemysDecorationDrawsOnItsBodyAndFadesWithIt) {
  UseTheme("Robot", [](Theme& t) { t.childPrefab = Decoration(true); });
  // Both stand on the same spot, and the bigger is made first, so creation order alone would not
  // put the small one underneath.
  Enemy* big = PlaceEnemy(2, {0, 0});
  Enemy* small = PlaceEnemy(0, {0, 0});
  SpriteRenderer& bigBody = SpriteOf(*big);
  SpriteRenderer& smallBody = SpriteOf(*small);
  SpriteRenderer& smallVisor = *Decor(*small).GetBehaviour<SpriteRenderer>();
  SpriteRenderer& bigVisor = *Decor(*big).GetBehaviour<SpriteRenderer>();
  bigBody.sortingOrder = 3;
  smallBody.sortingOrder = 1;
  // By these numbers alone the order would be 1, 3, 8, 8, with both visors on top. The test
  // expects each visor to follow its own body instead.
  smallVisor.sortingOrder = bigVisor.sortingOrder = 8;  // above every kind, as the themes author it
  small->Die(true);
  DrawList list;
  // Starts above any real alpha, so the first frame's "less than the last" check can pass.
  float lastAlpha = 2;
  for (int frame = 0; frame < 12; ++frame) {
    Frame();
    if (!small->object().GetBehaviour<SpriteRenderer>()) break;
    engine.BuildDrawList(540, 960, list);
    std::vector<const Sprite*> order;
    std::vector<float> alphas;
    for (const DrawCommand& c : list.commands) {
      order.push_back(c.quad.sprite);
      alphas.push_back(c.quad.color.a);
    }
    const float body = smallBody.color.a;
    // Ends the loop once the body has faded out, before the count of four draws is asserted.
    if (body <= 0) break;
    // small body, its visor, then the bigger body and its visor.
    ASSERT_EQ(order.size(), 4u) << "frame " << frame;
    EXPECT_EQ(order[0], smallBody.sprite.get());
    EXPECT_EQ(order[1], smallVisor.sprite.get());
    EXPECT_EQ(order[2], bigBody.sprite.get());
    // The drawn alpha is the product of the two: a body at 0.5 with a visor at 1 is drawn at 0.5.
    EXPECT_FLOAT_EQ(alphas[1], body * smallVisor.color.a) << "frame " << frame;
    EXPECT_LT(alphas[1], lastAlpha) << "frame " << frame;
    lastAlpha = alphas[1];
  }
  // Also catches a loop that left before checking anything, since lastAlpha would then still be 2.
  EXPECT_LT(lastAlpha, 0.5f) << "the visor faded out with the body";
}

TEST_F(EffectsTest, AnEffectWithoutTheDecorationItReadsLeavesTheEnemyAsItIs) {
  for (const char* effect : {"Alien", "Blackhole", "Eyeball", "Mouth", "Robot"}) {
    SCOPED_TRACE(effect);
    UseTheme(effect);  // no childPrefab at all
    Enemy* e = PlaceEnemy(0, {0, 0});
    Hold(*e, 0.5f);
    e->OnTouchEnded();
    Frames(400);  // long enough for an Eyeball to blink
    e->Die(true);
    Frames(20);
    // Shows that the death ran to its end without the decoration, and leaves the field empty for
    // the next effect.
    EXPECT_TRUE(LiveEnemies().empty());
  }
  // Here the decoration exists but has neither the sprite nor the children that the effect reads,
  // a different case from having none.
  UseTheme("Blackhole", [](Theme& t) { t.childPrefab = Decoration(false); });  // no sprite, no particles
  Enemy* e = PlaceEnemy(4, {0, 0});
  Hold(*e, 0.5f);
  e->Die(true);
  Frames(20);
}

// Eyeball tests need a decoration with an iris child and a known blink timer, so placing the enemy
// is wrapped here.
class EyeballTest : public EffectsTest {
 protected:
  Enemy* PlaceEye(int startTimer) {
    UseTheme("Eyeball", [](Theme& t) { t.childPrefab = Decoration(true, {Empty}); });
    // The enemy's own draws (two velocity axes and the spin), then the blink timer.
    Random::ScriptInts({0, 0, 0, startTimer});
    // The false leaves the enemy not yet started, so the frames a test runs are counted from its
    // very first one.
    return PlaceEnemy(0, {0, 0}, false);
  }
  static Object& Iris(Enemy& e) { return *Decor(e).GetChild(0); }
};

TEST_F(EyeballTest, HeldBeforeItsFirstBlinkTheIrisOpensToTheHeldValueAndShutsOnRelease) {
  Enemy* e = PlaceEye(0);
  // With the timer starting at 0, 15 frames bring it to about 0.3 s, far short of the 5 s blink,
  // so any iris movement below comes from the hold.
  Frames(15);
  Hold(*e, 0.35f);
  EXPECT_NEAR(Iris(*e).localScale().y, 0.35f, 1e-5f);
  EXPECT_EQ(Iris(*e).localScale().x, 1);
  e->OnTouchEnded();
  EXPECT_EQ(Iris(*e).localScale(), (Vec3{1, 0, 0})) << "shut at once";
  e->Die(true);
  EXPECT_EQ(Iris(*e).localScale(), (Vec3{1, 1, 0}));
}

TEST_F(EyeballTest, ItBlinksAfterFiveSecondsAndAHoldCutsTheBlinkShort) {
  Enemy* e = PlaceEye(4);
  Frame();  // starts: the timer is 4
  auto* eye = e->object().GetBehaviour<Eyeball>();
  EXPECT_FLOAT_EQ(eye->timerSeconds(), 4 + kDt);
  // Fifty frames in all add 1 s to the starting 4, which only reaches 5 s; the two frames after
  // them take the timer to about 5.04.
  Frames(49);
  EXPECT_FALSE(eye->Blinking());
  Frames(2);  // past 5 s: the blink begins
  ASSERT_TRUE(eye->Blinking());
  // Six frames of 0.02 s at 5 per second could open it by 0.6; the check asks only for more than
  // 0.3.
  Frames(6);  // opening: 5 per second, so 0.2 s to open
  EXPECT_GT(Iris(*e).localScale().y, 0.3f);
  EXPECT_LE(Iris(*e).localScale().y, Eyeball::kOpenSize);
  Hold(*e, 0.1f);
  EXPECT_FALSE(eye->Blinking()) << "the hold stopped the blink";
  // Another 1.2 s without a hold: a blink still running would move the iris away from 0.1.
  Frames(60);
  EXPECT_NEAR(Iris(*e).localScale().y, 0.1f, 1e-5f) << "nothing of the blink runs on";
}

TEST_F(EyeballTest, AWholeBlinkOpensAndShutsTheIris) {
  Enemy* e = PlaceEye(4);
  auto* eye = e->object().GetBehaviour<Eyeball>();
  // Must be scripted before the blink reaches this draw, so it comes ahead of the frames that
  // start the blink.
  Random::ScriptFloats({0.5f});  // a 0.3 s look between opening and shutting
  Frames(52);
  ASSERT_TRUE(eye->Blinking());
  float widest = 0;
  // The limit of 60 frames keeps a blink that never ends from hanging the test; the check after
  // the loop then fails.
  for (int i = 0; i < 60 && eye->Blinking(); ++i) {
    Frame();
    widest = std::max(widest, Iris(*e).localScale().y);
  }
  EXPECT_FALSE(eye->Blinking());
  // The iris moves up to 0.1 in one frame (5 * 0.02), so the tolerance allows for a peak that
  // falls between frames.
  EXPECT_NEAR(widest, Eyeball::kOpenSize, 0.1f);
  EXPECT_EQ(Iris(*e).localScale(), (Vec3{1, 0, 0}));
}

TEST_F(EffectsTest, TwoMaskEnemiesMakeOneExtraObjectAndTheNextRunOneMore) {
  auto extra = std::make_shared<Template>();
  extra->name = "Carnival";
  extra->position = {0, 0, 5};
  UseTheme("Mask", [&](Theme& t) { t.extraRef = extra; });
  auto countExtras = [this] {
    int n = 0;
    // Roots already marked for destruction may still be listed, so they are left out of the count.
    for (Object* root : scene().Roots()) n += root->name == "Carnival" && !root->IsBeingDestroyed();
    return n;
  };
  PlaceEnemy(0, {-1, 0});
  PlaceEnemy(1, {1, 0});
  EXPECT_EQ(countExtras(), 1);
  EXPECT_TRUE(Mask::backgroundSpawned);
  engine.LoadScene(0);  // the play field again: its theme dresser clears the flag
  Frame();
  EXPECT_EQ(countExtras(), 0);
  // Two enemies again: the first makes the extra object, and the second must find the flag set.
  PlaceEnemy(0, {-1, 0});
  PlaceEnemy(0, {1, 0});
  EXPECT_EQ(countExtras(), 1);
}

TEST_F(EffectsTest, TransparentChangesNothingUntilItsEnemyHasAppeared) {
  UseTheme("Transparent");
  Enemy* e = PlaceEnemy(2, {0, 0}, false);  // layer 9
  Frames(5);
  // After 5 frames the enemy is still appearing. Layers 7 to 11 belong to the five kinds, and 9 is
  // also tested against itself.
  for (int layer = 7; layer <= 11; ++layer) EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(9, layer)) << layer;
  Frames(10);
  for (int layer = 7; layer <= 11; ++layer) EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(9, layer)) << layer;
  EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(7, 8)) << "only its own layer's pairs";
  EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(9, 6));
  e->Die(false);
  Frames(20);
  EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(9, 7)) << "outlives its enemy";
  // The settings are shared and would stay ignored after the enemy is gone, so they need this
  // explicit undo; every pairing of the five layers is then checked.
  Transparent::RestoreEnemyLayerCollisions();
  for (int a = 7; a <= 11; ++a)
    for (int b = 7; b <= 11; ++b) EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(a, b)) << a << "," << b;
}

TEST_F(EffectsTest, NoiseAndBubbleStandStillAtTimeScaleZero) {
  for (const char* effect : {"Noise", "Bubble"}) {
    SCOPED_TRACE(effect);
    UseTheme(effect);
    Enemy* e = PlaceEnemy(0, {0, 0});
    Frames(3);
    // Taken after three running frames, so the effect is already at work when time stops.
    const Color colour = SpriteOf(*e).color;
    const Vec3 rotation = e->object().localRotation();
    Time::SetTimeScale(0);
    Frames(30);
    EXPECT_EQ(SpriteOf(*e).color, colour);
    EXPECT_EQ(e->object().localRotation(), rotation);
    Time::SetTimeScale(1);
    Frames(3);
    EXPECT_NE(SpriteOf(*e).color, colour) << "and move on again";
    e->Die(false);
    Frames(20);
  }
}

TEST_F(EffectsTest, NoiseBlendsFromWhiteToBlueFirstKeepingTheAlpha) {
  UseTheme("Noise");
  Enemy* e = PlaceEnemy(0, {0, 0}, false);
  Frame();  // starts and blends: i = 5 * 0.02 = 0.1
  EXPECT_NEAR(SpriteOf(*e).color.r, 0.9f, 1e-5f);
  // Changed by hand between two frames, so a blend that wrote all four channels would be caught.
  SpriteOf(*e).color.a = 0.5f;
  Frame();
  const Color c = SpriteOf(*e).color;
  EXPECT_NEAR(c.r, 0.8f, 1e-5f);
  EXPECT_NEAR(c.g, 0.8f, 1e-5f);
  EXPECT_NEAR(c.b, 1.0f, 1e-5f);
  EXPECT_EQ(c.a, 0.5f) << "the alpha is left as it was";
  // Queued before the blend ends, because the next target is drawn in the frame where i reaches 1.
  // Two frames have run, so 0.2 + 8 * 0.1 gets there.
  Random::ScriptFloats({0.25f, 0.5f, 0.75f});
  Frames(8);  // i reaches 1: blue, then the next target is the scripted colour
  EXPECT_NEAR(SpriteOf(*e).color.r, 0, 1e-5f);
  Frame();
  // One step of 0.1 from blue (0, 0, 1) towards (0.25, 0.5, 0.75) gives 0.025 red and 0.05 green.
  EXPECT_NEAR(SpriteOf(*e).color.r, 0.025f, 1e-5f);
  EXPECT_NEAR(SpriteOf(*e).color.g, 0.05f, 1e-5f);
}

TEST_F(EffectsTest, BubbleCyclesAPastelHueAndTurnsItsOwnWay) {
  UseTheme("Bubble");
  // Enemy: velocity axes and spin; Bubble: the starting turn. Then the hue phase and the
  // direction (0.2: the other way).
  Random::ScriptInts({0, 0, 0, 90});
  Random::ScriptFloats({0.0f, 0.2f});
  Enemy* e = PlaceEnemy(0, {0, 0}, false);
  Frame();
  const float turned = e->object().localRotation().z;
  // The scripted turn of 90 loses 10 degrees per second for 0.02 s, giving 89.8; the direction
  // draw of 0.2 makes it negative.
  EXPECT_NEAR(turned, 90 - kDt * 10, 1e-3f);
  const float t = static_cast<float>(Time::GameTime());
  // Maps the sine from -1..1 to a hue of 0..1. The scripted phase of 0 leaves the time alone in
  // the sine: t = 0.02 gives about 0.51.
  const float hue = 0.5f + 0.5f * std::sin(t);
  const Color expected = HsvToRgb(hue, 0.5f, 1);
  EXPECT_NEAR(SpriteOf(*e).color.r, expected.r, 1e-5f);
  EXPECT_NEAR(SpriteOf(*e).color.g, expected.g, 1e-5f);
  EXPECT_NEAR(SpriteOf(*e).color.b, expected.b, 1e-5f);
  Frame();
  EXPECT_NEAR(e->object().localRotation().z, turned - kDt * 10, 1e-3f);
}

TEST(HsvToRgb, PrimaryAndPastelColours) {
  struct Case {
    float h, s, v;
    Color rgb;
  };
  // Covers the edges too: hue 1 wraps round to red like hue 0, and zero saturation gives grey at
  // any hue. For the pastel case the lowest channel is 1 * (1 - 0.5) = 0.5.
  for (Case c : {Case{0, 1, 1, {1, 0, 0, 1}}, Case{1.0f / 3, 1, 1, {0, 1, 0, 1}}, Case{2.0f / 3, 1, 1, {0, 0, 1, 1}},
                 Case{1, 1, 1, {1, 0, 0, 1}}, Case{0.5f, 0.5f, 1, {0.5f, 1, 1, 1}}, Case{0.25f, 0, 0.4f, {0.4f, 0.4f, 0.4f, 1}},
                 Case{1.0f / 6, 1, 0.5f, {0.5f, 0.5f, 0, 1}}}) {
    const Color got = HsvToRgb(c.h, c.s, c.v);
    EXPECT_NEAR(got.r, c.rgb.r, 1e-5f) << c.h;
    EXPECT_NEAR(got.g, c.rgb.g, 1e-5f) << c.h;
    EXPECT_NEAR(got.b, c.rgb.b, 1e-5f) << c.h;
    EXPECT_EQ(got.a, 1);
  }
}

TEST_F(EffectsTest, SquareGetsAnActiveBoxFittedToItsSpriteAndIsTouchableWhileAppearing) {
  UseTheme("Square");
  Enemy* e = PlaceEnemy(0, {1, 1}, false);
  Frames(4);  // the enemy and then its effect start; the scale-in is under way
  EXPECT_GT(e->object().localScale().x, 0);
  EXPECT_LT(e->object().localScale().x, e->startSize) << "still scaling in";
  auto* box = e->object().GetBehaviour<BoxCollider2D>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(e->col.Get(), box);
  // The fake sprite is 256 pixels at 256 pixels per unit, so one unit each way. The box keeps that
  // size while the object's scale is still growing.
  EXPECT_EQ(box->size, (Vec2{1, 1})) << "the square sprite's size";
  EXPECT_TRUE(box->enabled());
  EXPECT_EQ(e->object().GetBehaviour<CircleCollider2D>(), nullptr);
  // A ray with no direction and no length tests a single point, here the enemy's centre, on layer
  // 7 where kind 0 lives.
  auto hits = Physics2D::RaycastAll({1, 1}, {0, 0}, 0, LayerMask::Of(7));
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].collider, box);
  // By now the enemy has fully appeared. The last point tested lies 0.45 off centre on both axes:
  // about 0.64 away, outside a circle of radius 0.5 but inside a one-unit square.
  Frames(15);
  EXPECT_TRUE(box->enabled()) << "the appear step turns on the same collider";
  // A corner of the square, outside the circle that fits inside it.
  EXPECT_EQ(Physics2D::RaycastAll({1.45f, 1.45f}, {0, 0}, 0, LayerMask::Of(7)).size(), 1u);
}

}  // namespace
