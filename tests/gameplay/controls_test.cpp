// The touch input: picking, growing by hold time or pressure, boss taps, release.
#include "tests/gameplay/play_field.h"

namespace {

class ControlsTest : public PlayField {};

TEST_F(ControlsTest, HoldTimePopsInTheFirstFrameHeldMoreThanAThirdOfASecond) {
  Enemy* enemy = PlaceEnemy(0, {0, 0});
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
  EXPECT_EQ(std::count(logLines.begin(), logLines.end(), "False"), 17) << "one line per growing frame";
  Frames(20);
  EXPECT_FALSE(weak) << "gone after its death animation";
}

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

TEST_F(ControlsTest, PressureSetsTheSizeEachFrame) {
  Input::State().pressureSupported = true;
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
  Input::State().pressureSupported = true;
  Enemy* enemy = PlaceEnemy(0, {0, 0});
  Down(0, {0, 0}, 1.0f);
  Frame();
  for (int i = 0; i < 25; ++i) {
    Frame();
    ASSERT_NEAR(enemy->object().localScale().x, 2.35f, 1e-3) << "frame " << i;
  }
  int frames = 0;
  while (!enemy->dead && frames < 20) {
    Frame();
    ++frames;
  }
  EXPECT_TRUE(enemy->dead);
  EXPECT_LE(frames, 6) << "switching after 0.6 s finds the enemy held long enough";
  EXPECT_FALSE(Controls::TouchSupported());
}

TEST_F(ControlsTest, HigherSortingOrderWinsAndTheFirstHitBreaksTies) {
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
    Up(0, {1, 1});
    Frame();
    scene().Destroy(first->object());
    scene().Destroy(second->object());
    Frame();
  }
  Physics2D::IgnoreLayerCollision(7, 7, false);
}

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
  EXPECT_TRUE(boss->dead) << "the fifth tap pops it";
  EXPECT_EQ(boss->bossClickedNum, 5);
}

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

}  // namespace
