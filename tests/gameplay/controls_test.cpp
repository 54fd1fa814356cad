// The touch input: picking, growing by hold time or pressure, boss taps, release.
#include "platform/sdl/sdl_input.h"
#include "tests/gameplay/play_field.h"

namespace {

class ControlsTest : public PlayField {};

// The scale under hold time is 1 + 9 * held / 0.75, so a third of a second is scale 5. At 0.02 s a
// frame, 16 growing frames give 4.84 and the 17th gives 5.08, which pops.
TEST_F(ControlsTest, HoldTimePopsInTheFirstFrameHeldMoreThanAThirdOfASecond) {
  Enemy* enemy = PlaceEnemy(0, {0, 0});
  // The raw pointer must not be read once the death animation has removed the enemy, so the last
  // check goes through this weak one.
  Weak<Enemy> weak(enemy);
  Down(0, {0, 0});
  Frame();  // picks it; growth starts with the touch's next frame
  EXPECT_EQ(enemy->object().localScale().x, 1.0f);
  for (int i = 0; i < 16; ++i) Frame();
  ASSERT_FALSE(enemy->dead) << "held 0.32 s";
  EXPECT_NEAR(enemy->object().localScale().x, 1 + 9 * (0.32f / 0.75f), 1e-3);
  Frame();
  EXPECT_TRUE(enemy->dead) << "held 0.34 s";
  EXPECT_FALSE(Controls::TouchSupported()) << "a mouse reports no pressure";
  EXPECT_EQ(logLines.back(), "False");
  // 16 frames of growth and the one that pops make 17; the frame that picks the enemy logs
  // nothing.
  EXPECT_EQ(std::count(logLines.begin(), logLines.end(), "False"), 17) << "one line per growing frame";
  Frames(20);
  EXPECT_FALSE(weak) << "gone after its death animation";
}

// Slot 0 multiplies the growth, so with 2 the limit falls from 1/3 s to 1/6 s: 8 growing frames
// are 0.16 s (scale 4.84), the ninth makes 0.18 s (scale 5.32).
TEST_F(ControlsTest, DoubleGrowthHalvesTheHold) {
  Game::upgradeValues[0] = 2;
  Enemy* enemy = PlaceEnemy(0, {0, 0});
  Down(0, {0, 0});
  Frame();
  Frames(8);
  EXPECT_FALSE(enemy->dead) << "0.16 s";
  Frame();
  EXPECT_TRUE(enemy->dead) << "0.18 s > 1/6 s";
}

// Pressure gives the scale directly, as 1 + 9 * pressure / 6.666, and nothing adds up over frames:
// 2.0 stays at 3.70 however long it is held, and 1.5 shrinks it to 3.03. The pop needs more than
// 6.666 * 4/9 = 2.963, so 2.97 is just past it.
TEST_F(ControlsTest, PressureSetsTheSizeEachFrame) {
  InputBackend::State().pressureSupported = true;
  Enemy* enemy = PlaceEnemy(0, {0, 0});
  Down(0, {0, 0}, 2.0f);
  Frames(3);
  EXPECT_NEAR(enemy->object().localScale().x, 1 + 9 * (2.0f / 6.666f), 1e-3);
  Move(0, {0, 0}, 1.5f);
  Frame();
  EXPECT_NEAR(enemy->object().localScale().x, 1 + 9 * (1.5f / 6.666f), 1e-3) << "follows the finger down";
  Move(0, {0, 0}, 2.97f);
  Frame();
  EXPECT_TRUE(enemy->dead) << "past 6.666 x 4/9";
  EXPECT_TRUE(Controls::TouchSupported());
  EXPECT_EQ(logLines.back(), "True");
}

TEST_F(ControlsTest, AConstantPressureOfOneSwitchesToHoldTimeAndPopsAtOnce) {
  InputBackend::State().pressureSupported = true;
  Enemy* enemy = PlaceEnemy(0, {0, 0});
  Down(0, {0, 0}, 1.0f);
  Frame();
  // 25 growing frames are 0.5 s, still short of the 0.6 s after which a constant 1.0 counts as no
  // pressure, so the scale must stand at 1 + 9 / 6.666 = 2.35 throughout.
  for (int i = 0; i < 25; ++i) {
    Frame();
    ASSERT_NEAR(enemy->object().localScale().x, 2.35f, 1e-3) << "frame " << i;
  }
  int frames = 0;
  // The cap of 20 ends the loop if the switch never comes. Six more frames bring the hold to 0.62
  // s, already past the 1/3 s that hold time needs, so the switch and the pop fall together.
  while (!enemy->dead && frames < 20) {
    Frame();
    ++frames;
  }
  EXPECT_TRUE(enemy->dead);
  EXPECT_LE(frames, 6) << "switching after 0.6 s finds the enemy held long enough";
  EXPECT_FALSE(Controls::TouchSupported());
}

TEST_F(ControlsTest, HigherSortingOrderWinsAndTheFirstHitBreaksTies) {
  // Both enemies of a case stand on the same point, so contacts within layer 7 are off during the
  // loop. The setting is static and outlives this test's objects, hence the last line turns it on
  // again.
  Physics2D::IgnoreLayerCollision(7, 7, true);
  struct Case {
    int firstOrder, secondOrder;
    bool secondWins;
  };
  for (Case c : {Case{0, 2, true}, Case{2, 0, false}, Case{3, 3, false}, Case{0, 0, false}}) {
    Enemy* first = PlaceEnemy(0, {1, 1});
    Enemy* second = PlaceEnemy(0, {1, 1});
    first->sr->sortingOrder = c.firstOrder;
    second->sr->sortingOrder = c.secondOrder;
    Down(0, {1, 1});
    Frames(3);
    Enemy* grown = c.secondWins ? second : first;
    Enemy* left = c.secondWins ? first : second;
    EXPECT_GT(grown->heldDuration, 0) << c.firstOrder << " vs " << c.secondOrder;
    EXPECT_EQ(left->heldDuration, 0) << c.firstOrder << " vs " << c.secondOrder;
    // The finger lifts before the enemies go, so the next case begins with a new touch, and the
    // frame after the two Destroy calls clears the point for the next pair.
    Up(0, {1, 1});
    Frame();
    scene().Destroy(first->object());
    scene().Destroy(second->object());
    Frame();
  }
  Physics2D::IgnoreLayerCollision(7, 7, false);
}

// A touch that began on empty ground keeps looking for an enemy while it is down; picking is not
// tied to the frame in which the finger lands.
TEST_F(ControlsTest, AFingerSlidingOntoAnEnemyPicksItUpThere) {
  Enemy* enemy = PlaceEnemy(0, {-1, -2});
  Down(0, {1.5f, 3});
  Frames(3);
  Move(0, {-1, -2});
  Frame();  // over it now: picked
  EXPECT_EQ(enemy->heldDuration, 0);
  Frame();
  EXPECT_FLOAT_EQ(enemy->heldDuration, kDt);
}

// The collider stays off for the 0.2 s an enemy takes to appear, and five frames are only 0.1 s,
// so the touch finds nothing to pick.
TEST_F(ControlsTest, ANewEnemyCannotBeTouchedWhileItAppears) {
  Enemy* enemy = PlaceEnemy(0, {0, 0}, false);
  Down(0, {0, 0});
  Frames(5);
  EXPECT_EQ(enemy->heldDuration, 0);
  EXPECT_LT(enemy->object().localScale().x, 1.0f);
}

TEST_F(ControlsTest, ReleaseSnapsBackAndClearsTheHold) {
  Enemy* enemy = PlaceEnemy(0, {0, 0});
  Down(0, {0, 0});
  Frames(6);
  EXPECT_GT(enemy->object().localScale().x, 1.5f);
  EXPECT_TRUE(Controls::touchingEnemy);
  Up(0, {0, 0});
  Frame();
  EXPECT_EQ(enemy->object().localScale(), Vec3::One());
  EXPECT_EQ(enemy->heldDuration, 0);
  EXPECT_FALSE(enemy->beingHeld);
  EXPECT_FALSE(Controls::touchingEnemy);
}

// Both fingers pick in the first frame, and each adds its own frame time in the second, hence 2 *
// kDt. After the lift the result depends on finger order: were the lifting finger handled last,
// the hold would end at 0 instead of one frame time.
TEST_F(ControlsTest, TwoFingersAddTwoFrameTimesAndOneLiftingRestartsTheHold) {
  Enemy* enemy = PlaceEnemy(0, {0, 0});
  Down(0, {0, 0});
  Down(1, {0, 0});
  Frame();
  Frame();
  EXPECT_FLOAT_EQ(enemy->heldDuration, 2 * kDt);
  Up(0, {0, 0});
  Frame();  // finger 0 grows, lets go (snap back); finger 1, later in order, grows again
  EXPECT_FLOAT_EQ(enemy->heldDuration, kDt);
  EXPECT_TRUE(Controls::touchingEnemy);
}

TEST_F(ControlsTest, AfterAPopTheFingerIsIdleUntilItLifts) {
  Enemy* first = PlaceEnemy(0, {0, 0});
  Down(0, {0, 0});
  Frames(20);
  ASSERT_TRUE(first->dead);
  // The first enemy's animation has to be over before the second one takes the same spot, or the
  // finger might be tested against both.
  Frames(20);  // the first one is gone
  Enemy* second = PlaceEnemy(0, {0, 0});
  Frames(10);
  EXPECT_EQ(second->heldDuration, 0) << "the same touch picks nothing new";
  Up(0, {0, 0});
  Frame();
  Down(0, {0, 0});
  Frames(3);
  EXPECT_GT(second->heldDuration, 0);
}

// Each tap sets the scale from the taps before it, 1 + 4 * earlier taps / 5: the first leaves 1,
// the second 1.8, the fourth 3.4. The fifth reaches bossThresholdClicks and kills, so only four
// scales are recorded.
TEST_F(ControlsTest, ABossCountsOneTapPerTouchAndGrowsInSteps) {
  Enemy* boss = PlaceEnemy(0, {0, 0});
  boss->isBoss = true;
  boss->bossThresholdClicks = 5;
  std::vector<float> scales;
  for (int tap = 0; tap < 5; ++tap) {
    Down(0, {0, 0});
    Frames(4);  // held: one tap only
    if (!boss->dead) scales.push_back(boss->object().localScale().x);
    Up(0, {0, 0});
    Frame();
    if (!boss->dead) {
      EXPECT_EQ(boss->object().localScale().x, scales.back()) << "lifting keeps its size";
    }
  }
  ASSERT_EQ(scales.size(), 4u);
  const std::vector<float> expected = {1, 1.8f, 2.6f, 3.4f};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(scales[i], expected[i], 1e-4);
  // Reading the boss is still valid here: five frames, 0.1 s, have passed at most since the last
  // tap, and the death animation takes 0.3 s.
  EXPECT_TRUE(boss->dead) << "the fifth tap pops it";
  EXPECT_EQ(boss->bossClickedNum, 5);
}

// After a counted tap further counting is blocked for all fingers, not just for the one that
// tapped. The end of any touch lifts the block, so finger 0 counts again without having been
// raised.
TEST_F(ControlsTest, ASecondFingerOnABossCountsNothingUntilATouchEnds) {
  Enemy* boss = PlaceEnemy(0, {0, 0});
  boss->isBoss = true;
  boss->bossThresholdClicks = 10;
  Down(0, {0, 0});
  Frames(2);
  EXPECT_EQ(boss->bossClickedNum, 1);
  Down(1, {0, 0});
  Frames(3);
  EXPECT_EQ(boss->bossClickedNum, 1);
  Up(1, {0, 0});
  Frame();
  Frame();
  EXPECT_EQ(boss->bossClickedNum, 2) << "finger 0, still on it, counts again";
}

TEST_F(ControlsTest, ACanceledTouchLetsGoLikeALiftedOne) {
  Enemy* enemy = PlaceEnemy(0, {0, 0});
  Down(SdlInput::kMouseFingerId, {0, 0});
  Frames(6);
  ASSERT_GT(enemy->object().localScale().x, 1.5f);
  tracker.FingerCancel(SdlInput::kMouseFingerId);  // the window lost the focus mid-press
  Frame();
  EXPECT_EQ(enemy->object().localScale(), Vec3::One());
  EXPECT_EQ(enemy->heldDuration, 0);
  EXPECT_FALSE(enemy->beingHeld);
  EXPECT_FALSE(Controls::touchingEnemy);
  // The mouse is always the same finger: a click far away afterwards must not carry on.
  Down(SdlInput::kMouseFingerId, {2, 3});
  // 30 frames are 0.6 s, well past the 1/3 s that pops, so a hold wrongly carried over to the new
  // click would show as a dead enemy.
  Frames(30);
  EXPECT_FALSE(enemy->dead);
  EXPECT_EQ(enemy->heldDuration, 0);
  EXPECT_EQ(enemy->object().localScale(), Vec3::One());
}

// touchingEnemy is static, so it outlives the scene and the held enemy; unless the change of scene
// clears it, the menu would read a stale true.
TEST_F(ControlsTest, ASceneChangeWhileAnEnemyIsHeldLetsTheMenuDragAgain) {
  engine.AddScene(1, "menu", [](Scene& scene) { scene.CreateObject("Main Camera").AddBehaviour<Camera>(); });
  PlaceEnemy(0, {0, 0});
  Down(0, {0, 0});
  Frames(3);
  ASSERT_TRUE(Controls::touchingEnemy);
  engine.LoadScene(1);  // the finger is still down
  Frame();
  EXPECT_FALSE(Controls::touchingEnemy) << "the menu's live drag reads it";
}

TEST_F(ControlsTest, ATakenEnemyCountsAsHeldFromTheFrameItIsTaken) {
  Enemy* enemy = PlaceEnemy(0, {0, 0});
  Down(0, {0, 0});
  Frame();
  EXPECT_TRUE(enemy->beingHeld) << "a merge coming due in this frame must leave it alone";
  EXPECT_EQ(enemy->heldDuration, 0) << "growth starts with the touch's next frame";
  Up(0, {0, 0});
  Frame();
  EXPECT_FALSE(enemy->beingHeld);
}

// Touches from a real touchscreen, through the window's input: SDL's readings (0 to 1 of
// the device's maximum) on the game's scale, and the platform's pressure support.
class DevicePressureTest : public ControlsTest {
 protected:
  static constexpr int64_t kScreen = 3;  // SDL's touch device id

  // Sets what the platform reports, then places the enemy (its first frame starts Controls).
  Enemy* Start(const char* videoDriver, int touchDevices) {
    InputBackend::State().pressureSupported = SdlInput::ReportsPressure(videoDriver, touchDevices);
    input.BeginPoll({540, 960, 540, 960});
    return PlaceEnemy(0, {0, 0});
  }
  // SDL gives finger positions as fractions with y counted from the top, while the game's screen y
  // grows upwards, hence the 1 - y.
  void Press(float reading) {
    const Vec2 px = ScreenOf({0, 0});
    input.FingerDown(tracker, kScreen, 42, px.x / 540, 1 - px.y / 960, reading);
  }
  void Hold(float reading) {
    const Vec2 px = ScreenOf({0, 0});
    input.FingerMotion(tracker, kScreen, 42, px.x / 540, 1 - px.y / 960, reading);
    Frame();
  }
  // Holds at reading for the given number of frames, or until the enemy dies; returns the
  // frames held.
  int HoldUntilDead(Enemy* enemy, float reading, int frames) {
    // Death is checked before each frame, so a pop in the first frame returns 1. A pop in the last
    // allowed frame returns the same number as no pop; callers therefore check dead as well.
    for (int i = 0; i < frames; ++i) {
      if (enemy->dead) return i;
      Hold(reading);
    }
    return frames;
  }

  SdlInput input;
};

TEST_F(DevicePressureTest, ALightPressNeverPopsAFirmOneDoes) {
  struct Case {
    float reading;
    bool pops;
  };
  // Full input at a reading of 1; a pop needs more than 4/9 of it at slot 0 = 1.
  for (Case c : {Case{0.15f, false}, Case{0.3f, false}, Case{0.43f, false}, Case{0.46f, true}, Case{0.8f, true},
                 Case{1.0f, true}}) {
    SCOPED_TRACE("reading " + std::to_string(c.reading));
    Enemy* enemy = Start("android", 1);
    // This lighter reading also matters for the 1.0 case: having seen another value, the input
    // takes 1.0 as full pressure, not as the constant of a screen without pressure.
    Press(0.15f);  // an average touch comes down first
    Frame();
    Hold(0.15f);
    EXPECT_NEAR(enemy->object().localScale().x, 1 + 9 * 0.15f, 1e-3) << "an average touch reads about 1.0";
    // The scale is 1 + 9 * reading, so 0.43 stops at 4.87 and 0.46 reaches 5.14, either side of 5.
    // Three seconds is also far beyond the 0.6 s switch, so a steady 0.15, about 1.0 on the game's
    // scale, must not be mistaken for a constant 1.0.
    const int held = HoldUntilDead(enemy, c.reading, 150);  // three seconds
    EXPECT_EQ(enemy->dead, c.pops);
    if (c.pops) {
      EXPECT_LE(held, 1) << "a firm press pops at once";
    }
    EXPECT_TRUE(Controls::TouchSupported()) << "real readings keep growth by pressure";
    input.FingerUp(tracker, kScreen, 42, 0.5f, 0.5f);
    // A popped enemy is freed during the next frames, so only the weak pointer can tell whether
    // there is one left to destroy before the next case.
    const Weak<Enemy> left(enemy);
    Frames(20);  // a popped one is gone by now; one that stayed goes too
    if (Enemy* alive = left.Get()) scene().Destroy(alive->object());
    Frames(2);
  }
}

TEST_F(DevicePressureTest, ADeviceThatClaimsPressureButReadsAConstantOneSwitchesToHoldTime) {
  Enemy* enemy = Start("android", 1);
  // No other reading is ever sent here, so 1.0 reaches the game as pressure 1.0 and not as the
  // full 6.666, which would pop at once.
  Press(1.0f);
  Frame();
  for (int i = 0; i < 25; ++i) {
    Hold(1.0f);
    ASSERT_NEAR(enemy->object().localScale().x, 2.35f, 1e-3) << "a constant 1.0 is a touch without pressure";
  }
  EXPECT_LE(HoldUntilDead(enemy, 1.0f, 20), 6);
  EXPECT_TRUE(enemy->dead);
  EXPECT_FALSE(Controls::TouchSupported());
}

// Arguments for SdlInput::ReportsPressure that must yield no pressure; android with no touch
// device differs from the pressure tests above only in the device count.
struct PlatformCase {
  const char* driver;
  int touchDevices;
};

class NoPressurePlatformTest : public DevicePressureTest, public ::testing::WithParamInterface<PlatformCase> {};

TEST_P(NoPressurePlatformTest, GrowsByHoldTimeFromTheFirstFrame) {
  Enemy* enemy = Start(GetParam().driver, GetParam().touchDevices);
  EXPECT_FALSE(Controls::TouchSupported());
  Press(1.0f);
  Frame();
  Hold(1.0f);
  EXPECT_NEAR(enemy->object().localScale().x, 1 + 9 * (kDt / 0.75f), 1e-3) << "hold time, not 2.35";
  ASSERT_FALSE(logLines.empty());
  EXPECT_EQ(logLines.front(), "False");
  // One growing frame has already passed, so 16 more make 17, or 0.34 s.
  EXPECT_EQ(HoldUntilDead(enemy, 1.0f, 30), 16) << "pops once held more than 1/3 s";
}

// Touchscreens under X11, Wayland and Windows report a constant 1.0; a mouse alone none.
INSTANTIATE_TEST_SUITE_P(Platforms, NoPressurePlatformTest,
                         ::testing::Values(PlatformCase{"x11", 1}, PlatformCase{"wayland", 2},
                                           PlatformCase{"windows", 1}, PlatformCase{"android", 0}),
                         [](const ::testing::TestParamInfo<PlatformCase>& param) {
                           return std::string(param.param.driver) + "_" + std::to_string(param.param.touchDevices) +
                                  "_touch_devices";
                         });

}  // namespace
