// The wave loop: quotas, time limits, spawn delays, boss waves, the pause between waves,
// the wave bonus, losing and the best wave; and the pop reward of the touch input.
#include <cmath>
#include <limits>

#include "tests/gameplay/game_field.h"

namespace {

// Table tests here rebuild the field for each row with Reload, set that row's static values and
// run one frame, in which the game starts. Time passes only through Frame, 0.02 s a call, so a
// length in seconds is a count of frames: half a second is 25.
class GameTest : public GameField {};

TEST_F(GameTest, WavesGetTheirQuotaTimeLimitAndSpawnDelay) {
  struct Case {
    int wave;
    int quota;
    float spawnDelay;
  };
  // The delay factor steps from 0.5 to 0.87 at wave 25, so it grows again after 24.
  for (Case c : {Case{1, 10, 0.5f}, Case{2, 11, 10.0f / 11 * 0.5f}, Case{24, 22, 10.0f / 22 * 0.5f},
                 Case{26, 23, 10.0f / 23 * 0.87f}, Case{49, 34, 10.0f / 34 * 0.87f}}) {
    SCOPED_TRACE(c.wave);
    Reload();
    Game::upgradeValues[Game::kStartingWave] = static_cast<float>(c.wave);
    Frame();  // the new game starts
    EXPECT_EQ(game->waveNumber(), c.wave);
    EXPECT_EQ(game->enemiesPerWave, c.quota);
    EXPECT_EQ(game->waveDuration(), 10);
    EXPECT_TRUE(spawner->enabled());
    EXPECT_NEAR(spawner->enemySpawnDelay, c.spawnDelay, 1e-5);
    EXPECT_EQ(ui->waveNumber->text, "WAVE " + std::to_string(c.wave));
    EXPECT_FALSE(ui->bossWaveBanner->activeSelf());
  }
}

TEST_F(GameTest, EveryFifthWaveIsABossWaveOfOneToFourBosses) {
  struct Case {
    // The fraction of the slot is dropped, so 10.9 starts wave 10.
    float startingSlot;
    int wave;
    int bosses;
    // Taps each boss takes: 35 divided by the number of bosses, rounded down, so 35, 17, 11 and 8.
    int health;
  };
  // Slot 3 = 0 makes wave 0 first, a boss wave too (0 is a multiple of 5).
  for (Case c : {Case{5, 5, 1, 35}, Case{0, 0, 2, 17}, Case{25, 25, 3, 11}, Case{10.9f, 10, 4, 8}}) {
    SCOPED_TRACE(c.wave);
    Tutorial::SetTutorialWatched(true);  // no tutorial message in the way
    Reload();
    Game::upgradeValues[Game::kStartingWave] = c.startingSlot;
    // Scripted after Reload, which still runs a frame of the old field, and before the frame in
    // which the new game draws its number of bosses.
    Random::ClearScript();
    Random::ScriptInts({c.bosses});
    Frame();
    EXPECT_EQ(game->waveNumber(), c.wave);
    EXPECT_EQ(game->enemiesPerWave, c.bosses) << "the quota is the number of bosses";
    EXPECT_EQ(game->waveDuration(), 10);
    EXPECT_FALSE(spawner->enabled()) << "only the bosses are on the field";
    EXPECT_TRUE(ui->bossWaveBanner->activeSelf());
    const auto enemies = LiveEnemies();
    ASSERT_EQ(static_cast<int>(enemies.size()), c.bosses);
    for (Enemy* boss : enemies) {
      EXPECT_TRUE(boss->isBoss);
      EXPECT_EQ(boss->bossThresholdClicks, c.health);
      EXPECT_EQ(boss->score, 1);
    }
  }
}

TEST_F(GameTest, NoUpgradeValuesPlaysWithTheStartingValues) {
  Reload();
  Game::upgradeValues.clear();
  engine.LoadScene(0);  // built anew: the game fills the values when it is created
  // The old field still runs in this frame, and the new one is built at its end; the next frame
  // starts the new game, which is when it gets its wave number.
  Frame();
  Frame();
  EXPECT_EQ(Game::upgradeValues, (std::vector<float>{1, 1, 0, 1, 1, 1}));
  EXPECT_EQ(game->waveNumber(), 1);
}

TEST_F(GameTest, CreationCapsTheFrameRateAndRestoresEnemyLayerCollisions) {
  Time::SetTargetFrameRate(0);
  Physics2D::IgnoreLayerCollision(7, 9, true);
  Physics2D::IgnoreLayerCollision(11, 11, true);
  Physics2D::IgnoreLayerCollision(3, 4, true);
  engine.LoadScene(0);
  // One frame is enough here: the cap and the layers are set when the game is created, at the end
  // of this frame, not when it starts.
  Frame();
  EXPECT_EQ(Time::TargetFrameRate(), 60);
  EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(7, 9));
  EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(11, 11));
  EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(3, 4)) << "other layers are left alone";
  // The layer table outlives the scene and TearDown does not reset it, so the ignored pair 3 and 4
  // would carry over into later tests.
  Physics2D::ResetLayerCollisions();
}

TEST_F(GameTest, AClearedWavesTimerBarStartsThePauseWhereTheWaveLeftItAndFillsUp) {
  Frame();
  RunWaveTo(5.98f);
  game->AddScore(game->enemiesPerWave);
  Frame();  // the timer reaches 6 s of 10 and the wave ends on its quota
  ASSERT_TRUE(game->waveIntermission());
  EXPECT_FALSE(game->lost());
  Frame();
  // The bar shows the share of time left: 1 - 6 / 10 = 0.4.
  EXPECT_NEAR(game->waveTimerValue(), 0.4f, 1e-3);
  EXPECT_NEAR(TimerBar(), 0.4f, 1e-3) << "the HUD's bar gets the same value";
  EXPECT_FALSE(spawner->enabled());
  float last = game->waveTimerValue();
  int frames = 0;
  // The cap of 200 frames is 4 s, twice the expected pause, so a pause that does not end fails the
  // test instead of hanging it.
  while (game->waveIntermission() && frames < 200) {
    Frame();
    ++frames;
    // The frame that ends the pause already belongs to wave 2, so its value is not compared.
    if (game->waveIntermission()) {
      EXPECT_GE(game->waveTimerValue(), last);
      last = game->waveTimerValue();
    }
  }
  // 2 s is 100 frames. The tolerance lets the count be one frame off, since a frame of the pause
  // has already run before the counting starts.
  EXPECT_NEAR(frames * kDt, 2.0f, 0.03f) << "the pause lasts waveIntermissionTime";
  EXPECT_EQ(game->waveNumber(), 2);
  Frame();
  EXPECT_NEAR(game->waveTimerValue(), 1.0f, 1e-6);
}

TEST_F(GameTest, TheQuotaMetInTheFrameTheTimeRunsOutClearsTheWave) {
  Frame();
  // One frame short of the limit, so the next frame brings the full score and the end of the time
  // together, and the quota has to win.
  RunWaveTo(9.98f);
  game->AddScore(game->enemiesPerWave);
  Frame();
  EXPECT_GE(game->waveTimer(), 0);
  EXPECT_TRUE(game->waveIntermission());
  EXPECT_FALSE(game->lost());
  EXPECT_EQ(Game::cash(), 102) << "the wave bonus: 2 x slot 5";
}

TEST_F(GameTest, AClearedWaveRemovesEveryEnemyAndPaysTwiceTheWaveCashSlot) {
  // The fraction is dropped before doubling: 2 x 3 = 6 on top of the starting 100. Doubling first
  // would give 7.4 and pay 7.
  Game::upgradeValues[Game::kWaveCash] = 3.7f;
  Frame();
  RunWaveTo(3);
  ASSERT_FALSE(LiveEnemies().empty()) << "the spawner has been filling the field";
  game->AddScore(game->enemiesPerWave);
  Frame();
  // 0.4 s lets the death animations finish, as enemies stay in the scene until then, and still
  // lies well inside the 2 s pause that the score checks below rely on.
  Frames(20);
  EXPECT_TRUE(LiveEnemies().empty());
  EXPECT_EQ(Game::cash(), 106);
  EXPECT_EQ(game->score(), 0);
  game->AddScore(5);
  EXPECT_EQ(game->score(), 0) << "no points during the pause";
}

TEST_F(GameTest, TheQuotaBarFollowsTheScoreByAtMostOnePerSecond) {
  Frame();
  game->AddScore(5);  // half of the quota of 10
  Frames(10);
  EXPECT_NEAR(QuotaBar(), 0.2f, 1e-4) << "0.2 s of travel";
  // One per second is 0.02 a frame, so the next frame gives 0.88. The remaining 0.38 down to 0.5
  // takes 19 frames, and the 30 run below show that the bar stops at its target.
  ui->waveCompletionSlider->value = 0.9f;  // the bar moves on from where it stands
  Frame();
  EXPECT_NEAR(QuotaBar(), 0.88f, 1e-4);
  Frames(30);
  EXPECT_NEAR(QuotaBar(), 0.5f, 1e-6);
}

TEST_F(GameTest, LosingKeepsTheHigherBestWave) {
  struct Case {
    int storedBest;
    int lostAt;
    int best;
  };
  for (Case c : {Case{9, 7, 9}, Case{9, 12, 12}, Case{0, 1, 1}, Case{12, 12, 12}}) {
    SCOPED_TRACE(c.lostAt);
    Reload();
    Game::SetBestWave(c.storedBest);
    Game::upgradeValues[Game::kStartingWave] = static_cast<float>(c.lostAt);
    Frame();
    // Nothing scores in this test, so the quota is unmet when the time runs out and the wave is
    // lost.
    RunWaveTo(10);
    EXPECT_TRUE(game->lost());
    EXPECT_EQ(Game::bestWave(), c.best) << "the best wave is never lowered";
    EXPECT_EQ(ui->wave->text, "WAVE: " + std::to_string(c.lostAt));
    EXPECT_EQ(ui->bestWave->text, "BEST: " + std::to_string(c.best));
    EXPECT_FALSE(spawner->enabled());
  }
}

TEST_F(GameTest, TheGameOverPanelGrowsInOverHalfASecond) {
  Frame();
  RunWaveTo(10);
  ASSERT_TRUE(game->lost());
  EXPECT_TRUE(ui->gameover->activeSelf());
  EXPECT_EQ(ui->gameover->localScale().x, 0);
  // 0.26 s, about half of the growth. The bounds are wide, so the test does not fix the exact
  // curve.
  Frames(13);
  EXPECT_GT(ui->gameover->localScale().x, 0.3f);
  EXPECT_LT(ui->gameover->localScale().x, 1);
  Frames(20);
  EXPECT_EQ(ui->gameover->localScale(), Vec3::One());
  const float timer = game->waveTimer();
  Frames(10);
  EXPECT_EQ(game->waveTimer(), timer) << "nothing runs after the loss";
}

TEST_F(GameTest, ARunAsksForTheScreenToStayOnUntilItIsLostOrLeft) {
  for (bool chill : {false, true}) {
    SCOPED_TRACE(chill);
    Game::chillMode = chill;
    Reload();
    // Switched off after the reload, so that the true expected below can come only from the new
    // run's start.
    Screen::SetKeepAwake(false);
    Frame();
    EXPECT_TRUE(Screen::KeepAwake()) << "a run is playing";
    engine.LoadScene(0);  // left without a loss, as from the pause panel's MENU
    Frame();              // the old field goes at the end of this frame
    EXPECT_FALSE(Screen::KeepAwake()) << "leaving the run lets the phone dim";
  }
  // The loop leaves chill mode on, and that mode runs no wave timer that could lose the run.
  Game::chillMode = false;
  Reload();
  Frame();
  RunWaveTo(10);
  ASSERT_TRUE(game->lost());
  EXPECT_FALSE(Screen::KeepAwake()) << "the game-over panel lets the phone dim";
}

TEST_F(GameTest, CashEarnedCountsPopsAndWaveBonusesAndMayBeNegative) {
  Frame();
  Weak<Enemy> enemy(PlaceEnemy(2, {0, 0}));
  Down(0, {0, 0});
  Frames(30);
  Up(0, {0, 0});
  // The weak reference is empty once the enemy has been removed; until then its dead flag shows
  // the pop. Either state counts.
  ASSERT_TRUE(!enemy || enemy->dead);
  EXPECT_EQ(Game::cash(), 106) << "difficulty 3 at slot 4 = 1 pays 6";
  game->AddScore(game->enemiesPerWave);
  Frame();
  EXPECT_EQ(Game::cash(), 108);
  while (!game->lost()) Frame();  // wave 2 times out
  EXPECT_EQ(ui->cashEarned->text, "+$8");

  Reload();
  // The game notes its starting cash in its first frame, so 100 has to be set before it and 40
  // after it: 40 - 100 = -60, behind the fixed "+$".
  Game::SetCash(100);
  Frame();
  Game::SetCash(40);  // spent elsewhere while the game ran
  RunWaveTo(10);
  EXPECT_EQ(ui->cashEarned->text, "+$-60");
}

// The rows show what a pop depends on. Cash and the pop-up need a wave loop outside chill mode but
// are still given after a loss, while the point is not.
TEST_F(GameTest, PopRewardTable) {
  struct Case {
    const char* name;
    float popSlot;
    int kind;  // difficulty is kind + 1
    bool boss;
    bool chill;
    bool afterLoss;
    bool noGame;
    // 2 x the difficulty x the slot without its fraction: a slot of 1.5 counts as 1 and pays 2,
    // where 2 x 1.5 would pay 3.
    int cashGain;
    int scoreGain;
    const char* popUp;  // nullptr: none shown
  };
  const Case cases[] = {
      {"slot 1, difficulty 1", 1, 0, false, false, false, false, 2, 1, "+2<sprite=0>"},
      {"slot 1, difficulty 3", 1, 2, false, false, false, false, 6, 1, "+6<sprite=0>"},
      {"slot 1.5 truncates", 1.5f, 0, false, false, false, false, 2, 1, "+2<sprite=0>"},
      {"slot 0 pays nothing", 0, 0, false, false, false, false, 0, 1, "+0<sprite=0>"},
      {"a boss of difficulty 2", 1, 1, true, false, false, false, 4, 1, "+4<sprite=0>"},
      {"after a loss", 1, 0, false, false, true, false, 2, 0, "+2<sprite=0>"},
      {"chill mode", 1, 0, false, true, false, false, 0, 0, nullptr},
      {"no wave loop", 1, 0, false, false, false, true, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reload();
    Game::chillMode = c.chill;
    Game::upgradeValues[Game::kPopCash] = c.popSlot;
    Frame();
    // With the spawner off and the earlier enemies killed below, the finger can meet no enemy but
    // the placed one.
    spawner->SetEnabled(false);
    if (c.noGame) controls->game = nullptr;
    if (c.afterLoss) RunWaveTo(10);  // the wave times out
    spawner->KillAllEnemies();
    Frames(20);
    // Set last, after the waves and kills above, so that the difference at the end is the pop's
    // alone.
    Game::SetCash(100);
    const int scoreBefore = game->score();
    Enemy* enemy = PlaceEnemy(c.kind, {0, 0});
    if (c.boss) {
      enemy->isBoss = true;
      // A single tap is enough to pop this boss.
      enemy->bossThresholdClicks = 1;
      enemy->score = 1;
    }
    Weak<Enemy> popped(enemy);
    Down(0, {0, 0});
    Frames(40);
    Up(0, {0, 0});
    Frame();
    ASSERT_TRUE(!popped || popped->dead) << "popped, and gone after its death animation";
    EXPECT_EQ(Game::cash(), 100 + c.cashGain);
    EXPECT_EQ(game->score() - scoreBefore, c.scoreGain);
    if (c.popUp) {
      EXPECT_EQ(popUpText->text, c.popUp);
      EXPECT_TRUE(PopUp().activeSelf());
    } else {
      EXPECT_FALSE(PopUp().activeSelf());
    }
    // The flag is static, and the next row's Reload builds its field before that row sets its own
    // value.
    Game::chillMode = false;
  }
}

// A pop or a bonus at slot 1 pays 2, but kMax - 1 has room for 1, so a plain int32 sum would
// overflow. A slot of 3e9 is itself past the largest int32, so the amount must be limited before
// it is added.
TEST_F(GameTest, CashSumsStopAtTheIntegerBounds) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  enum What { Pop, Bonus };
  struct Case {
    const char* name;
    int32_t cash;
    float popSlot, waveSlot;
    What what;
    int32_t expected;
  };
  const Case cases[] = {
      {"a pop near the top", kMax - 1, 1, 1, Pop, kMax},
      {"a pop at the top", kMax, 1, 1, Pop, kMax},
      {"a pop from a slot past the integers", 10, 3e9f, 1, Pop, kMax},
      {"a bonus near the top", kMax - 1, 1, 1, Bonus, kMax},
      {"a bonus from a slot past the integers", 10, 1, 3e9f, Bonus, kMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reload();
    Game::upgradeValues[Game::kPopCash] = c.popSlot;
    Game::upgradeValues[Game::kWaveCash] = c.waveSlot;
    Frame();
    spawner->SetEnabled(false);
    Game::SetCash(c.cash);
    if (c.what == Pop) {
      PlaceEnemy(0, {0, 0});
      Down(0, {0, 0});
      Frames(30);
      Up(0, {0, 0});
      Frame();
    } else {
      game->AddScore(game->enemiesPerWave);
      Frame();
    }
    EXPECT_EQ(Game::cash(), c.expected);
  }
}

// The difference can need more than 32 bits: kMax - kMin is 4294967295, which is shown as
// 2147483647. The last row is an ordinary loss of 3.
TEST_F(GameTest, TheGameOverFigureStopsAtTheIntegerBounds) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    int32_t startCash, endCash;
    const char* figure;
  };
  for (const Case& c : {Case{kMin, kMax, "+$2147483647"}, Case{kMax, kMin, "+$-2147483648"}, Case{5, 2, "+$-3"}}) {
    SCOPED_TRACE(c.figure);
    Reload();
    // Start cash goes in before the frame that starts the game, end cash after it, since the
    // figure is the difference of the two.
    Game::SetCash(c.startCash);
    Frame();
    Game::SetCash(c.endCash);
    RunWaveTo(10);
    ASSERT_TRUE(game->lost());
    EXPECT_EQ(ui->cashEarned->text, c.figure);
  }
}

TEST_F(GameTest, ChillModeRunsNoWavesAndLosingGoesBackToTheMenu) {
  Game::chillMode = true;
  Tutorial::doTutorial = true;
  Frame();
  EXPECT_FALSE(game->enabled());
  EXPECT_FALSE(ui->waveTimerSlider->object().activeSelf());
  EXPECT_FALSE(ui->waveCompletionSlider->object().activeSelf());
  EXPECT_FALSE(ui->waveBanner->object().activeSelf()) << "no banner waiting for a wave that never comes";
  EXPECT_FALSE(tutorial->object().activeSelf()) << "no tutorial in chill mode";
  EXPECT_TRUE(Tutorial::doTutorial) << "kept for the next run";
  EXPECT_EQ(game->waveNumber(), 0);
  Frames(100);
  EXPECT_EQ(game->waveTimer(), 0);
  game->Lose();
  // Build assigns this pointer, so it turns non-null exactly when the scene has been loaded again.
  // That happens between 24 frames (0.48 s) and 29 frames (0.58 s) after the loss.
  game = nullptr;  // set again when the field scene (index 0 here) is built anew
  Frames(24);
  EXPECT_EQ(game, nullptr) << "the cover grows for half a second first";
  Frames(5);
  EXPECT_NE(game, nullptr) << "back to scene 0";
  // Losing in chill mode records no wave.
  EXPECT_EQ(Game::bestWave(), 0);
}

}  // namespace
