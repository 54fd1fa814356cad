// The in-play tutorial: timed messages on game time, dismissal after half a second of real
// time, the boss message once ever, and the time scale it shares with the pause controls.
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

TEST_F(TutorialTest, AFirstWaveThatIsABossWaveKeepsItsMessageUp) {
  // The boss message comes before the panel's own start; the panel stays up so that the
  // game can go on.
  StartTutorialRun(5);
  ASSERT_TRUE(tutorial->showing());
  EXPECT_TRUE(tutorial->object().activeSelf());
  EXPECT_EQ(tutorial->text->text, "first");
  Frames(30);
  tutorial->Next();
  EXPECT_EQ(Time::TimeScale(), 1);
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
