// Tweens, fades, delayed calls and the no-cash feedback, stepped on game time.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/label.h"
#include "platform/sprite_renderer.h"
#include "platform/time.h"
#include "util/functions.h"

namespace {

// Drives the timed helpers of Functions frame by frame and checks which values they show on which
// frame. The fixture loads an empty scene and puts two objects in it: host runs the routines,
// target is what they change. Frames advances the engine by a fixed step, 0.1 s unless a test
// gives another, so the frame on which a tween passes its end can be worked out from speed times
// step. The calls counter tells whether and how often a completion callback ran. The last test
// needs no engine and feeds scripted random values instead.
class Host : public Behaviour {};

class FunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scene's builder is empty because the objects are made by hand below. This first
    // LoadScene takes effect at once, so engine.scene() can be used on the next line.
    engine.AddScene(0, "t", [](Scene&) {});
    engine.LoadScene(0);
    host = engine.scene().CreateObject("host").AddBehaviour<Host>();
    target = &engine.scene().CreateObject("target");
  }
  void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) engine.RunFrame(dt);
  }
  Engine engine;
  Host* host = nullptr;
  Object* target = nullptr;
  int calls = 0;
};

TEST_F(FunctionsTest, ScaleObjectStartsAtOnceStepsLinearlyAndEndsExactly) {
  target->SetActive(false);
  // Speed 4 at 0.1 s a frame adds 0.4 of progress. Frame 1 shows 0, frame 2 shows 0.4 (a scale of
  // 2 * 0.4 = 0.8), and in frame 3 the progress passes 1, so the end value is set exactly and the
  // callback runs.
  Functions::ScaleObject(host, target, Vec3::Zero(), Vec3{2, 2, 2}, 4, true, 0, [&] { ++calls; });
  EXPECT_TRUE(target->activeSelf());
  EXPECT_EQ(target->localScale(), Vec3::Zero());
  Frames(1);  // shows the progress before the increment: still a
  EXPECT_EQ(target->localScale(), Vec3::Zero());
  Frames(1);
  EXPECT_NEAR(target->localScale().x, 0.8f, 1e-5);
  EXPECT_EQ(calls, 0);
  Frames(1);
  EXPECT_EQ(target->localScale(), (Vec3{2, 2, 2}));
  EXPECT_EQ(calls, 1);
  // More frames after the end prove that the callback runs once, not on each later frame.
  Frames(3);
  EXPECT_EQ(calls, 1);
}

TEST_F(FunctionsTest, ScaleObjectWithDelayChangesNothingUntilTheDelayPasses) {
  target->SetActive(false);
  target->SetLocalScale({7, 7, 7});
  Functions::ScaleObject(host, target, Vec3::Zero(), Vec3::One(), 4, true, 0.5f, nullptr);
  // Four frames make 0.4 s, short of the 0.5 s delay, so neither the active flag nor the scale of
  // 7 may change. The fifth frame ends the delay and applies the start value, with no progress
  // yet.
  Frames(4);
  EXPECT_FALSE(target->activeSelf());
  EXPECT_EQ(target->localScale(), (Vec3{7, 7, 7}));
  Frames(1);
  EXPECT_TRUE(target->activeSelf());
  EXPECT_EQ(target->localScale(), Vec3::Zero());
}

TEST_F(FunctionsTest, SetActiveFalseHidesAtTheEndValueBeforeTheCallback) {
  bool hiddenInCallback = false;
  // The callback reads the target's state itself, since a check after the frames could not tell
  // whether hiding came before or after it.
  Functions::ScaleObject(host, target, Vec3::One(), Vec3::Zero(), 4, false, 0,
                         [&] { hiddenInCallback = !target->activeSelf(); });
  Frames(3);
  EXPECT_TRUE(hiddenInCallback);
  EXPECT_EQ(target->localScale(), Vec3::Zero());
}

TEST_F(FunctionsTest, ASpeedThatFinishesInOneFrameShowsAThenB) {
  // Speed 100 at 0.1 s gives a progress of 10 in a single frame, which must stop at the end value
  // and not overshoot it.
  Functions::ScaleObject(host, target, Vec3::Zero(), Vec3::One(), 100, true, 0, nullptr);
  EXPECT_EQ(target->localScale(), Vec3::Zero());
  Frames(1);
  EXPECT_EQ(target->localScale(), Vec3::One());
}

TEST_F(FunctionsTest, TimeScaleZeroHoldsEveryTimedOperation) {
  auto* sprite = engine.scene().CreateObject("s").AddBehaviour<SpriteRenderer>();
  Time::SetTimeScale(0);
  Functions::ScaleObject(host, target, Vec3::Zero(), Vec3::One(), 4, true, 0, [&] { ++calls; });
  Functions::FadeObject(host, sprite, 1, 0, 4, true, 0, [&] { ++calls; });
  // A delay of 0 still needs a frame of game time to pass, so it is held along with the two
  // tweens.
  Functions::Delay(host, [&] { ++calls; }, 0);
  Frames(10);
  EXPECT_EQ(target->localScale(), Vec3::Zero());
  EXPECT_EQ(sprite->color.a, 1.0f);
  EXPECT_EQ(calls, 0);
  // With time running again the three held operations finish, one callback each, which shows that
  // they were paused and not dropped.
  Time::SetTimeScale(1);
  Frames(10);
  EXPECT_EQ(calls, 3);
}

TEST_F(FunctionsTest, HidingTheOwnerMidTweenLeavesTheIntermediateValueAndNoCallback) {
  // Speed 2 adds 0.2 a frame, so after three frames the shown value is 0.4, well between the two
  // ends.
  Functions::ScaleObject(host, target, Vec3::Zero(), Vec3::One(), 2, true, 0, [&] { ++calls; });
  Frames(3);
  const Vec3 midway = target->localScale();
  // The routine belongs to host, so hiding host stops it although target stays active.
  host->object().SetActive(false);
  Frames(10);
  EXPECT_EQ(target->localScale(), midway);
  EXPECT_GT(midway.x, 0);
  EXPECT_LT(midway.x, 1);
  EXPECT_EQ(calls, 0);
}

TEST_F(FunctionsTest, FadeWaitsAFrameNeverShowsEarlyAndShowsAtTheEnd) {
  Object& faded = engine.scene().CreateObject("faded");
  faded.SetActive(false);
  auto* sprite = faded.AddBehaviour<SpriteRenderer>();
  sprite->color = {0.2f, 0.4f, 0.6f, 0.9f};
  // Speed 2.5 adds 0.25 a frame. Frame 1 is the wait, frame 2 shows 0, frame 3 shows 0.25 and
  // frame 4 shows 0.5. The sprite's object stays hidden meanwhile and is activated at the end.
  Functions::FadeObject(host, sprite, 0, 1, 2.5f, true, 0, [&] { ++calls; });
  Frames(1);
  EXPECT_EQ(sprite->color.a, 0.9f) << "a zero delay still waits; nothing changes at once";
  Frames(1);
  EXPECT_EQ(sprite->color.a, 0.0f);
  EXPECT_FALSE(faded.activeSelf());
  Frames(2);
  EXPECT_NEAR(sprite->color.a, 0.5f, 1e-5);
  EXPECT_EQ(sprite->color.r, 0.2f) << "red, green and blue are kept";
  EXPECT_FALSE(faded.activeSelf());
  Frames(5);
  EXPECT_EQ(sprite->color.a, 1.0f);
  EXPECT_TRUE(faded.activeSelf());
  EXPECT_EQ(calls, 1);
}

TEST_F(FunctionsTest, NoCashSwellsRedThenShrinksWhiteAndOverlappingRunsEndOnTheLast) {
  auto* label = engine.scene().CreateObject("cash").AddBehaviour<Label>();
  host->StartRoutine(Functions::NoCashAnimation(label));
  Frames(1, 0.05f);
  EXPECT_EQ(label->object().localScale(), Vec3::One());
  float peak = 0;
  for (int i = 0; i < 12; ++i) {
    Frames(1, 0.05f);
    peak = std::max(peak, label->object().localScale().x);
  }
  // The peak is sampled every 0.05 s and may fall beside the true top, hence the wide tolerance.
  EXPECT_NEAR(peak, 1.5f, 0.13f);
  // The end values need not be exactly one and white, so they are recorded from a lone run and
  // compared with the overlapping runs below.
  const Vec3 soloEnd = label->object().localScale();
  const Color soloColor = label->color;
  EXPECT_LT(soloEnd.x, 1.15f);
  EXPECT_GT(soloColor.g, 0.7f);

  host->StartRoutine(Functions::NoCashAnimation(label));
  Frames(2, 0.05f);
  // This run starts two frames after the other one on the same label. Both write scale and colour,
  // and the later one writes last, so the label must end as after a lone run.
  host->StartRoutine(Functions::NoCashAnimation(label));
  Frames(30, 0.05f);
  EXPECT_EQ(label->object().localScale(), soloEnd) << "the routine that ends last decides";
  EXPECT_EQ(label->color, soloColor);
}

TEST_F(FunctionsTest, DelayCallsAfterGameSeconds) {
  Functions::Delay(host, [&] { ++calls; }, 1.0f);
  Frames(9);
  EXPECT_EQ(calls, 0);
  Frames(1);
  EXPECT_EQ(calls, 1);
}

TEST(FunctionsHelpersTest, RandomPicksAndColours) {
  EXPECT_EQ(Functions::RandomlySelect(std::vector<int>{42}), 42);
  // A scripted integer is used as the index, so 2 picks the third element.
  Random::ScriptInts({2});
  EXPECT_EQ(Functions::RandomlySelect(std::vector<char>{'a', 'b', 'c'}), 'c');
  // The two values sit on either side of the threshold: 0.5 counts as true, 0.4999 as false.
  Random::ScriptFloats({0.5f, 0.4999f});
  EXPECT_TRUE(Functions::RandBool());
  EXPECT_FALSE(Functions::RandBool());
  EXPECT_EQ(Functions::ChangeAlpha({0.1f, 0.2f, 0.3f, 1}, 0.25f), (Color{0.1f, 0.2f, 0.3f, 0.25f}));
}

}  // namespace
