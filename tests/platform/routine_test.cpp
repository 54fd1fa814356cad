// Routines: where they run, in which order, and when they stop.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/random.h"
#include "platform/time.h"

namespace {

// Shared by all the routines and tests here. SetUp clears it, so each test sees only its own
// entries, and their order is what the tests compare.
std::vector<std::string> log;

class Host : public Behaviour {};

// The tag is taken by value because the coroutine keeps its own copy across waits; a reference to
// the caller's temporary would dangle after the first one. Steps("a", 2) logs a0 in the starting
// call, a1 one frame later and a.end one frame after that.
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

Routine WaitRealSeconds(float seconds) {
  co_await RealSeconds{seconds};
  log.push_back("waited real");
}

// Logs its tag with the frame number at each step, waiting as told between steps.
enum class Kind { Next, Game, Real };
Routine Every(std::string tag, Kind kind, float seconds, int steps) {
  for (int i = 0; i < steps; ++i) {
    if (kind == Kind::Next)
      co_await NextFrame{};
    else if (kind == Kind::Game)
      co_await Seconds{seconds};
    else
      co_await RealSeconds{seconds};
    // The frame number is read after the wait, so nothing is logged in the starting call and the
    // number is the frame in which the routine resumed.
    log.push_back(tag + "@" + std::to_string(Time::FrameCount()));
  }
}

// Takes a pointer to the handle because the other routine has not been started yet when this one
// is. The handle is read only after the first wait, by which time the caller has filled it in.
Routine StopOtherAndStartAnew(Host* host, RoutineHandle* other) {
  co_await NextFrame{};
  host->StopRoutine(*other);
  log.push_back("stopped b");
  host->StartRoutine(Steps("c", 3));
}

Routine FailsOnSecondStep() {
  log.push_back("fail0");
  co_await NextFrame{};
  throw std::runtime_error("routine failed");
}

Routine StopsItself(Host* host) {
  log.push_back("step 1");
  // Called from inside the running step, so the stop must not tear down the coroutine under its
  // own feet: the code up to the next co_await still runs.
  host->StopAllRoutines();
  log.push_back("rest of step 1");
  co_await NextFrame{};
  log.push_back("never");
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
  // The scene must be loaded before the host is created, since the host's object lives in that
  // scene and is reached through engine.scene().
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
  // The count drops in the same frame in which the body returns; no further frame is needed to
  // clear the routine away.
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
  // Destroy takes effect at the end of the frame, so b, which logged b0 when started, still takes
  // one step in the first of the three frames below and logs b1.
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
  // Stopping cannot undo a0, which was logged inside StartRoutine; it only keeps a1 from
  // following.
  host->StopRoutine(a);
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a0", "b0", "b1"}));
  host->StopAllRoutines();
  Frames(2);
  EXPECT_EQ(log.back(), "b1");
}

TEST_F(RoutineTest, StartingOnAHiddenObjectRunsNothing) {
  host->object().SetActive(false);
  // The returned handle tests false, and the body does not reach even its first log line, which on
  // a visible object would run inside this call.
  EXPECT_FALSE(host->StartRoutine(Steps("a", 1)));
  EXPECT_TRUE(log.empty());
}

TEST_F(RoutineTest, SecondsFollowGameTimeAndFreezeAtTimeScaleZero) {
  host->StartRoutine(WaitSeconds(0.5f));
  // Four frames of 0.1 s bring the wait to about 0.4 of 0.5 s. The twenty frames at time scale 0
  // add nothing, so the single frame after them is the one that completes it.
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

TEST_F(RoutineTest, RealSecondsRunOnUnscaledTimeWhileTheGameIsPaused) {
  Time::SetTimeScale(0);
  host->StartRoutine(WaitRealSeconds(0.5f));
  // This wait starts while game time stands still, so all of its 0.1 s is still to run when the
  // scale returns to 1, and one frame then finishes it.
  host->StartRoutine(WaitSeconds(0.1f));
  Frames(4, 0.1f);
  EXPECT_TRUE(log.empty());
  Frames(1, 0.1f);
  EXPECT_EQ(log, (std::vector<std::string>{"waited real"})) << "game-time waits stay frozen";
  Time::SetTimeScale(1);
  Frames(1, 0.1f);
  EXPECT_EQ(log.back(), "waited");
}

TEST_F(RoutineTest, ZeroRealSecondsWaitsOneFrame) {
  host->StartRoutine(WaitRealSeconds(0));
  EXPECT_TRUE(log.empty());
  Time::SetTimeScale(0);
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"waited real"}));
}

TEST_F(RoutineTest, RoutinesDueInTheSameFrameResumeInStartOrderWhateverTheyWaitFor) {
  // Frame n ends at n/10 s of game and unscaled time.
  host->StartRoutine(Every("game", Kind::Game, 0.2f, 2));
  host->StartRoutine(Every("next", Kind::Next, 0, 4));
  host->StartRoutine(Every("real", Kind::Real, 0.2f, 2));
  Frames(4, 0.1f);
  // In frames 2 and 4 all three routines are due. They resume as game, next, real, the order they
  // were started in, although two of them wait on timers and one on the next frame.
  EXPECT_EQ(log, (std::vector<std::string>{"next@1", "game@2", "next@2", "real@2", "next@3", "game@4", "next@4", "real@4"}));
}

TEST_F(RoutineTest, ARoutineStartedLateInAFrameJoinsTheQueueInStartOrder) {
  host->StartRoutine(Every("old", Kind::Next, 0, 3));
  auto* other = engine.scene().CreateObject("other").AddBehaviour<Host>();
  Frames(1);
  // Started after the routine phase of frame 1 (the end of frame 1 would do the same).
  other->StartRoutine(Every("new", Kind::Next, 0, 2));
  Frames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"old@1", "old@2", "new@2", "old@3", "new@3"}));
}

TEST_F(RoutineTest, AStoppedRoutineNeverRunsAndItsPlaceWakesNoOtherRoutine) {
  // b stops in frame 1 while waiting; c, started at once in its place, must keep its own
  // pace: it runs its first step inside StartRoutine and its next in frame 2 only.
  RoutineHandle b;
  host->StartRoutine(StopOtherAndStartAnew(host, &b));
  b = host->StartRoutine(Steps("b", 5));
  // Drops the b0 that Steps logged inside StartRoutine, leaving only what the frames below
  // produce.
  log.clear();
  Frames(1);
  // Had c inherited b's place among the routines due in this frame, c1 would show up here already.
  EXPECT_EQ(log, (std::vector<std::string>{"stopped b", "c0"}));
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"stopped b", "c0", "c1"}));
}

TEST_F(RoutineTest, AStoppedTimerWakesNoRoutineThatTookItsPlace) {
  // This timer would have run out in frame 1. If its leftover entry woke the routine started next,
  // the log would begin with long@1 instead of real@3.
  RoutineHandle shortWait = host->StartRoutine(Every("short", Kind::Game, 0.1f, 1));
  host->StopRoutine(shortWait);
  host->StartRoutine(Every("long", Kind::Game, 0.5f, 1));
  host->StartRoutine(Every("real", Kind::Real, 0.3f, 1));
  Frames(4, 0.1f);
  EXPECT_EQ(log, (std::vector<std::string>{"real@3"}));
  Frames(1, 0.1f);
  EXPECT_EQ(log, (std::vector<std::string>{"real@3", "long@5"}));
  EXPECT_EQ(engine.scene().RoutineCount(), 0u);
}

TEST_F(RoutineTest, ARoutineThatStopsItselfFinishesItsStepOnly) {
  host->StartRoutine(StopsItself(host));
  Frames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"step 1", "rest of step 1"}));
  EXPECT_EQ(engine.scene().RoutineCount(), 0u);
}

TEST_F(RoutineTest, ManyStoppedTimersLeaveNothingBehind) {
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 1000; ++i) host->StartRoutine(Every("t", Kind::Game, 100, 1));
    EXPECT_EQ(engine.scene().RoutineCount(), 1000u);
    host->StopAllRoutines();
    EXPECT_EQ(engine.scene().RoutineCount(), 0u);
    Frames(1);
  }
  host->StartRoutine(Every("after", Kind::Game, 0.1f, 1));
  Frames(1);
  // Each of the three rounds ran one frame, so a wait of 0.1 s started after them ends in frame 4.
  EXPECT_EQ(log, (std::vector<std::string>{"after@4"}));
}

TEST_F(RoutineTest, AFailingRoutineEndsAndTheOthersKeepTheirTurn) {
  host->StartRoutine(Steps("a", 3));
  host->StartRoutine(FailsOnSecondStep());
  host->StartRoutine(Steps("b", 3));
  // The exception leaves RunFrame in the middle of the queue: a has already logged a1, the failing
  // routine is finished, and b has not had its turn. That leaves two routines, a and b.
  EXPECT_THROW(Frames(1), std::runtime_error);
  EXPECT_EQ(engine.scene().RoutineCount(), 2u);
  Frames(1);
  // b, due after the failing routine, was not lost: it takes its step in the next frame.
  EXPECT_EQ(log, (std::vector<std::string>{"a0", "fail0", "b0", "a1", "a2", "b1"}));
}

TEST(RandomTest, IntegersNeverReachTheUpperBoundAndFloatsCoverBothEnds) {
  Random::Seed(7);
  bool sawMinusOne = false, sawZero = false;
  // A thousand draws from the seeded generator make both values turn up, repeatably from run to
  // run. The upper bound 1 is excluded, so only -1 and 0 may appear.
  for (int i = 0; i < 1000; ++i) {
    int v = Random::Int(-1, 1);
    ASSERT_TRUE(v == -1 || v == 0);
    (v == -1 ? sawMinusOne : sawZero) = true;
  }
  EXPECT_TRUE(sawMinusOne && sawZero);
  // An empty range gives its lower bound.
  EXPECT_EQ(Random::Int(3, 3), 3);
  Random::ScriptFloats({0.0f, 1.0f});
  EXPECT_EQ(Random::Float(0, 1), 0.0f);
  EXPECT_EQ(Random::Float(0, 1), 1.0f);
  Random::ScriptInts({4});
  EXPECT_EQ(Random::Int(0, 10), 4);
  for (int i = 0; i < 1000; ++i) {
    float f = Random::Float(0.8f, 1.2f);
    ASSERT_GE(f, 0.8f);
    // Floats may equal the upper bound, unlike integers, hence LE and not LT.
    ASSERT_LE(f, 1.2f);
  }
}

}  // namespace
