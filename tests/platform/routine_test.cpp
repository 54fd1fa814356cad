// Routines: where they run, in which order, and when they stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/random.h"
#include "platform/time.h"

namespace {

std::vector<std::string> log;

class Host : public Behaviour {};

Routine Steps(std::string tag, int count) {
  for (int i = 0; i < count; ++i) {
    log.push_back(tag + std::to_string(i));
    co_await NextFrame{};
  }
  log.push_back(tag + ".end");
}

Routine WaitSeconds(float seconds) {
  co_await Seconds{seconds};
  log.push_back("waited");
}

Routine HideOwnObjectThenContinue(Object* self) {
  log.push_back("before hide");
  self->SetActive(false);
  log.push_back("after hide, same step");
  co_await NextFrame{};
  log.push_back("never");
}

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log.clear();
    engine.AddScene(0, "t", [](Scene&) {});
    engine.LoadScene(0);
    host = engine.scene().CreateObject("host").AddBehaviour<Host>();
  }
  void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) engine.RunFrame(dt);
  }
  Engine engine;
  Host* host = nullptr;
};

TEST_F(RoutineTest, RunsUpToTheFirstWaitInsideTheStartingCall) {
  host->StartRoutine(Steps("a", 2));
  EXPECT_EQ(log, (std::vector<std::string>{"a0"}));
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a0", "a1"}));
  Frames(1);
  EXPECT_EQ(log.back(), "a.end");
  EXPECT_EQ(engine.scene().RoutineCount(), 0u);
}

TEST_F(RoutineTest, ResumesInStartOrder) {
  host->StartRoutine(Steps("a", 2));
  host->StartRoutine(Steps("b", 2));
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a0", "b0", "a1", "b1"}));
}

TEST_F(RoutineTest, StopsOnHideAndDestroyButNotOnDisable) {
  host->StartRoutine(Steps("a", 10));
  host->SetEnabled(false);
  Frames(1);
  EXPECT_EQ(log.back(), "a1") << "disabling does not stop a routine";
  host->object().SetActive(false);
  Frames(3);
  EXPECT_EQ(log.back(), "a1");
  host->object().SetActive(true);
  Frames(2);
  EXPECT_EQ(log.back(), "a1") << "a stopped routine stays stopped when shown again";

  auto* other = engine.scene().CreateObject("other").AddBehaviour<Host>();
  other->StartRoutine(Steps("b", 10));
  engine.scene().Destroy(other->object());
  Frames(3);
  EXPECT_EQ(log.back(), "b1") << "it steps until its object goes at the end of the frame, then never again";
}

TEST_F(RoutineTest, HidingItsOwnObjectFinishesTheCurrentStepOnly) {
  host->StartRoutine(HideOwnObjectThenContinue(&host->object()));
  Frames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"before hide", "after hide, same step"}));
}

TEST_F(RoutineTest, StopOneOrAll) {
  RoutineHandle a = host->StartRoutine(Steps("a", 10));
  host->StartRoutine(Steps("b", 10));
  host->StopRoutine(a);
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a0", "b0", "b1"}));
  host->StopAllRoutines();
  Frames(2);
  EXPECT_EQ(log.back(), "b1");
}

TEST_F(RoutineTest, StartingOnAHiddenObjectRunsNothing) {
  host->object().SetActive(false);
  EXPECT_FALSE(host->StartRoutine(Steps("a", 1)));
  EXPECT_TRUE(log.empty());
}

TEST_F(RoutineTest, SecondsFollowGameTimeAndFreezeAtTimeScaleZero) {
  host->StartRoutine(WaitSeconds(0.5f));
  Frames(4, 0.1f);
  EXPECT_TRUE(log.empty());
  Time::SetTimeScale(0);
  Frames(20, 0.1f);
  EXPECT_TRUE(log.empty());
  Time::SetTimeScale(1);
  Frames(1, 0.1f);
  EXPECT_EQ(log, (std::vector<std::string>{"waited"}));
}

TEST_F(RoutineTest, ZeroSecondsWaitsOneFrameButNotWhileTimeIsStopped) {
  host->StartRoutine(WaitSeconds(0));
  EXPECT_TRUE(log.empty());
  Time::SetTimeScale(0);
  Frames(3);
  EXPECT_TRUE(log.empty());
  Time::SetTimeScale(1);
  Frames(1);
  EXPECT_EQ(log.size(), 1u);
}

TEST(RandomTest, IntegersNeverReachTheUpperBoundAndFloatsCoverBothEnds) {
  Random::Seed(7);
  bool sawMinusOne = false, sawZero = false;
  for (int i = 0; i < 1000; ++i) {
    int v = Random::Int(-1, 1);
    ASSERT_TRUE(v == -1 || v == 0);
    (v == -1 ? sawMinusOne : sawZero) = true;
  }
  EXPECT_TRUE(sawMinusOne && sawZero);
  EXPECT_EQ(Random::Int(3, 3), 3);
  Random::ScriptFloats({0.0f, 1.0f});
  EXPECT_EQ(Random::Float(0, 1), 0.0f);
  EXPECT_EQ(Random::Float(0, 1), 1.0f);
  Random::ScriptInts({4});
  EXPECT_EQ(Random::Int(0, 10), 4);
  for (int i = 0; i < 1000; ++i) {
    float f = Random::Float(0.8f, 1.2f);
    ASSERT_GE(f, 0.8f);
    ASSERT_LE(f, 1.2f);
  }
}

}  // namespace
