// The in-play tutorial: timed messages on game time, dismissal after half a second of real
// time, the boss message once ever, and the time scale it shares with the pause controls.
#include <vector>

#include "tests/explore/trace_capture.h"
#include "tests/gameplay/game_field.h"

namespace {

class TutorialTest : public GameField {
 protected:
  // A first run that asks for the tutorial.
  void StartTutorialRun(int firstWave = 1) {
    Reload();
    Game::upgradeValues[Game::kStartingWave] = static_cast<float>(firstWave);
    Tutorial::doTutorial = true;
    Frame();  // the game starts and shows the panel
    Frame();  // the panel starts: schedules its messages and hides
  }
  // Frames until the panel shows a message, at most limit frames; the frames run.
  int FramesUntilShown(int limit) {
    int n = 0;
    while (!tutorial->showing() && n < limit) {
      Frame();
      ++n;
    }
    return n;
  }
};

TEST_F(TutorialTest, MessagesComeAtOneAndFiveAndAHalfSecondsOfGameTime) {
  StartTutorialRun();
  EXPECT_FALSE(Tutorial::doTutorial) << "cleared when the panel starts";
  EXPECT_FALSE(tutorial->object().activeSelf());
  EXPECT_EQ(game->waveDuration(), 20) << "a tutorial game's first wave lasts 20 s";
  const double start = Time::GameTime();
  FramesUntilShown(100);
  ASSERT_TRUE(tutorial->showing());
  EXPECT_NEAR(Time::GameTime() - start, 1.0, 0.05);
  EXPECT_TRUE(tutorial->object().activeSelf());
  EXPECT_EQ(tutorial->text->text, "first");
  EXPECT_EQ(Time::TimeScale(), 0);
  const float waveTimer = game->waveTimer();
  Frames(100);  // two seconds of real time with game time stopped
  EXPECT_EQ(game->waveTimer(), waveTimer);
  tutorial->Next();
  EXPECT_EQ(Time::TimeScale(), 1);
  EXPECT_FALSE(tutorial->object().activeSelf());
  FramesUntilShown(400);
  ASSERT_TRUE(tutorial->showing());
  EXPECT_NEAR(Time::GameTime() - start, 5.5, 0.05) << "both delays count game time from the start";
  EXPECT_EQ(tutorial->text->text, "second");
}

TEST_F(TutorialTest, TheTraceGivesEachRunsFirstWaveTheLimitItHas) {
  TraceCapture trace;
  for (bool tutorialRun : {true, false}) {
    SCOPED_TRACE(tutorialRun ? "a tutorial run" : "another run");
    Reload();
    trace.TakeEvents();  // the first field's wave
    Tutorial::doTutorial = tutorialRun;
    Frame();
    std::vector<double> durations;
    for (const auto& e : trace.TakeEvents())
      if (e.value("event", "") == "wave_start") durations.push_back(e.value("duration", 0.0));
    EXPECT_EQ(durations, std::vector<double>{tutorialRun ? 20.0 : 10.0});
    EXPECT_EQ(game->waveDuration(), tutorialRun ? 20 : 10);
  }
}

TEST_F(TutorialTest, ADismissNeedsHalfASecondOfRealTime) {
  struct Case {
    int frames;  // of 0.02 s real time with the message up
    bool dismissed;
  };
  for (Case c : {Case{15, false}, Case{24, false}, Case{25, true}, Case{60, true}}) {
    SCOPED_TRACE(c.frames);
    StartTutorialRun();
    FramesUntilShown(100);
    ASSERT_TRUE(tutorial->showing());
    Frames(c.frames);
    tutorial->Next();
    EXPECT_EQ(!tutorial->showing(), c.dismissed);
    EXPECT_EQ(Time::TimeScale(), c.dismissed ? 1 : 0);
    Time::SetTimeScale(1);
  }
}

TEST_F(TutorialTest, TheBossMessageComesOnceEver) {
  StartTutorialRun(4);
  for (int i = 0; i < 2; ++i) {
    FramesUntilShown(400);
    ASSERT_TRUE(tutorial->showing());
    Frames(30);
    tutorial->Next();
  }
  game->AddScore(game->enemiesPerWave);  // clear wave 4; wave 5 is the first boss wave
  FramesUntilShown(300);
  ASSERT_TRUE(tutorial->showing());
  EXPECT_EQ(game->waveNumber(), 5);
  EXPECT_EQ(tutorial->text->text, "boss");
  EXPECT_TRUE(Tutorial::TutorialWatched());
  Frames(30);
  tutorial->Next();
  EXPECT_FALSE(tutorial->enabled()) << "all three messages shown";
  tutorial->ShowMenu();
  EXPECT_FALSE(tutorial->object().activeSelf());
  EXPECT_EQ(Time::TimeScale(), 1);

  // A later run's boss wave shows nothing.
  Reload();
  Game::upgradeValues[Game::kStartingWave] = 5;
  Frames(2);
  EXPECT_EQ(game->waveNumber(), 5);
  EXPECT_FALSE(tutorial->object().activeSelf());
  EXPECT_EQ(Time::TimeScale(), 1);
}

TEST_F(TutorialTest, ALaterRunsFirstBossWaveShowsTheBossMessageAndNoTimedOnes) {
  // A new player loses the tutorial run before wave 5 and plays again: the next run is no
  // tutorial run, but its first boss wave is the first the player meets.
  StartTutorialRun();
  FramesUntilShown(100);
  Frames(30);
  tutorial->Next();
  Reload();
  Game::upgradeValues[Game::kStartingWave] = 4;
  Frames(2);
  EXPECT_FALSE(tutorial->object().activeSelf());
  game->AddScore(game->enemiesPerWave);  // clear wave 4: wave 5 is a boss wave
  FramesUntilShown(300);
  ASSERT_TRUE(tutorial->showing());
  EXPECT_EQ(game->waveNumber(), 5);
  EXPECT_EQ(tutorial->text->text, "boss");
  Frames(30);
  tutorial->Next();
  FramesUntilShown(600);
  EXPECT_FALSE(tutorial->showing()) << "no timed messages in a run that is not a tutorial run";
}

TEST_F(TutorialTest, AFirstWaveThatIsABossWaveKeepsItsMessageUp) {
  // The boss message comes before the panel's own start; the panel stays up so that the
  // game can go on, and the timed messages of the tutorial run follow.
  StartTutorialRun(5);
  ASSERT_TRUE(tutorial->showing());
  EXPECT_TRUE(tutorial->object().activeSelf());
  EXPECT_EQ(tutorial->text->text, "boss");
  Frames(30);
  tutorial->Next();
  EXPECT_EQ(Time::TimeScale(), 1);
  FramesUntilShown(100);
  ASSERT_TRUE(tutorial->showing());
  EXPECT_EQ(tutorial->text->text, "first");
}

TEST_F(TutorialTest, LeavingTheSceneDropsTheSecondMessage) {
  StartTutorialRun();
  FramesUntilShown(100);
  Frames(30);
  tutorial->Next();
  engine.LoadScene(1);
  Frames(400);
  EXPECT_EQ(Time::TimeScale(), 1);
  EXPECT_FALSE(Tutorial::doTutorial);
}

TEST_F(TutorialTest, ResumeWhileAMessageIsUpRestartsGameTimeBehindIt) {
  StartTutorialRun();
  FramesUntilShown(100);
  ui->ResumeGame();
  const float timer = game->waveTimer();
  Frames(10);
  EXPECT_GT(game->waveTimer(), timer);
  EXPECT_TRUE(tutorial->showing());
  ui->PauseGame();
  Frames(30);
  tutorial->Next();
  EXPECT_EQ(Time::TimeScale(), 1) << "the last writer wins";
}

}  // namespace
