// The spawner: its cap, its timer, merges kind after kind, bosses and clearing the field.
#include "tests/gameplay/play_field.h"

namespace {

class SpawnerTest : public PlayField {
 protected:
  void SetUp() override {
    PlayField::SetUp();
    // Enemies stay exactly where they are put, so a merge test finds them there.
    for (Theme& theme : themeList->list) theme.gravity = 0;
    for (int a = 7; a <= 11; ++a)
      for (int b = 7; b <= 11; ++b) Physics2D::IgnoreLayerCollision(a, b, true);
  }
  void TearDown() override {
    for (int a = 7; a <= 11; ++a)
      for (int b = 7; b <= 11; ++b) Physics2D::IgnoreLayerCollision(a, b, false);
    PlayField::TearDown();
  }

  // Lets the spawner fire once, placing its enemy at world (x, y).
  void SpawnOnceAt(Vec2 at) {
    Random::ScriptFloats({at.x / 0.9f, at.y / 0.9f, 1.0f});  // x, y, then the second-spawn draw
    spawner->enemySpawnDelay = 0.001f;
    spawner->SetEnabled(true);
    Frame();
    spawner->enemySpawnDelay = 1000;  // no more spawns; the spawner stays enabled for merges
  }

  // SpawnOnceAt runs the newcomer's first frame; it has appeared, and its merge comes due,
  // in the frame after this many more.
  static constexpr int kLastFrameBeforeTheMerge = 10;

  std::vector<Enemy*> LivingOfDifficulty(int difficulty) {
    std::vector<Enemy*> out;
    for (Enemy* e : LiveEnemies())
      if (!e->dead && e->difficulty == difficulty) out.push_back(e);
    return out;
  }
};

TEST_F(SpawnerTest, TheCapFollowsTheVisibleArea) {
  EXPECT_FLOAT_EQ(spawner->HalfScreenWidth(), 2.8125f);
  EXPECT_FLOAT_EQ(spawner->HalfScreenHeight(), 5);
  EXPECT_EQ(spawner->maxEnemyEntities, 22);
}

TEST_F(SpawnerTest, AtTheCapTheTimerFiresButNothingIsCreated) {
  spawner->maxEnemyEntities = 3;
  spawner->enemySpawnDelay = 0.05f;
  spawner->SetEnabled(true);
  Frames(100);
  EXPECT_EQ(spawner->enemyHolder->ChildCount(), 3);
}

TEST_F(SpawnerTest, SpawnRateFactorDividesTheDelay) {
  Game::upgradeValues[1] = 2;
  spawner->enemySpawnDelay = 0.5f;
  spawner->maxEnemyEntities = 1000;
  spawner->enemyTypes.resize(1);  // one kind: random places that overlap do not merge
  spawner->SetEnabled(true);
  Frames(50);  // one second: a spawn each time more than 0.25 s has passed
  EXPECT_EQ(spawner->enemyHolder->ChildCount(), 3) << "the timer restarts at 0, dropping the excess";
}

TEST_F(SpawnerTest, SpawnsLandInTheMiddleNinetyPercent) {
  spawner->enemySpawnDelay = 0.001f;
  spawner->maxEnemyEntities = 1000;
  spawner->SetEnabled(true);
  Frames(60);
  for (Enemy* e : LiveEnemies()) {
    EXPECT_LE(std::abs(e->object().Position().x), 2.8125f * 0.9f + 1e-4);
    EXPECT_LE(std::abs(e->object().Position().y), 5 * 0.9f + 1e-4);
  }
}

TEST_F(SpawnerTest, MergesClimbKindAfterKind) {
  Enemy* resting0 = PlaceEnemy(0, {1, 2});
  Enemy* resting1 = PlaceEnemy(1, {1, 2});
  SpawnOnceAt({1, 2});
  ASSERT_EQ(LivingOfDifficulty(1).size(), 2u);
  Frames(12);  // the newcomer has appeared: it and the resting one make a kind 2
  EXPECT_TRUE(resting0->dead);
  ASSERT_EQ(LivingOfDifficulty(2).size(), 2u) << "the new kind 2 and the resting one";
  Frames(12);  // the new kind 2 has appeared over the resting kind 2: a kind 3
  EXPECT_TRUE(resting1->dead);
  auto third = LivingOfDifficulty(3);
  ASSERT_EQ(third.size(), 1u);
  EXPECT_NEAR(third[0]->object().Position().x, 1, 1e-4) << "midway between the two";
  EXPECT_NEAR(third[0]->object().Position().y, 2, 1e-4);
  EXPECT_TRUE(Audio::RecentPlays().empty()) << "merges pop silently";
}

TEST_F(SpawnerTest, AHeldPartnerIsNeverMergedAway) {
  Enemy* resting = PlaceEnemy(0, {0, 0});
  resting->beingHeld = true;
  SpawnOnceAt({0, 0});
  Frames(30);
  EXPECT_FALSE(resting->dead);
  EXPECT_EQ(LivingOfDifficulty(1).size(), 2u);
  EXPECT_TRUE(LivingOfDifficulty(2).empty());
}

TEST_F(SpawnerTest, APartnerTakenWhileTheNewcomerAppearsIsNotMergedAway) {
  // The merge test found a free partner; a finger takes it before the merge comes due
  // (the newcomer appears in 0.2 s), up to the very frame in which it comes due.
  for (int wait = 0; wait <= kLastFrameBeforeTheMerge; ++wait) {
    SCOPED_TRACE("taken after " + std::to_string(wait) + " frames");
    Enemy* partner = PlaceEnemy(0, {0, 0});
    SpawnOnceAt({0, 0});
    Frames(wait);
    Down(0, {0, 0});  // the newcomer's collider is still off: the finger finds the partner
    Frames(12);       // past the merge; a pop by hold time would need 17 frames
    EXPECT_FALSE(partner->dead) << "merged away under the finger";
    EXPECT_GT(partner->heldDuration, 0);
    EXPECT_TRUE(LivingOfDifficulty(2).empty());
    EXPECT_EQ(LivingOfDifficulty(1).size(), 2u) << "the partner and the newcomer both stay";
    Up(0, {0, 0});
    spawner->KillAllEnemies();
    Frames(20);
    ASSERT_TRUE(LiveEnemies().empty());
  }
}

TEST_F(SpawnerTest, APartnerPoppedWhileTheNewcomerAppearsIsNotMergedIntoABiggerOne) {
  Enemy* partner = PlaceEnemy(0, {0, 0});
  SpawnOnceAt({0, 0});
  Frames(3);
  partner->Die(true);  // popped and paid for
  Frames(15);
  EXPECT_TRUE(LivingOfDifficulty(2).empty());
  ASSERT_EQ(LivingOfDifficulty(1).size(), 1u);
  EXPECT_FALSE(LivingOfDifficulty(1)[0]->dead) << "the newcomer stays";
}

TEST_F(SpawnerTest, AMergeThatComesDueWhileDisabledDoesNotHappen) {
  PlaceEnemy(0, {0, 0});
  SpawnOnceAt({0, 0});
  spawner->SetEnabled(false);
  Frames(30);
  EXPECT_EQ(LivingOfDifficulty(1).size(), 2u);
  EXPECT_TRUE(LivingOfDifficulty(2).empty());
}

TEST_F(SpawnerTest, KillAllEnemiesClearsTheFieldAndStopsAPendingMerge) {
  PlaceEnemy(0, {0, 0});
  PlaceEnemy(2, {2, -3});
  SpawnOnceAt({0, 0});
  Frames(3);
  spawner->KillAllEnemies();
  for (Enemy* e : LiveEnemies()) EXPECT_TRUE(e->dead);
  Frames(40);  // the newcomer still finishes appearing; its merge must not run
  EXPECT_TRUE(LiveEnemies().empty());
  EXPECT_EQ(spawner->enemyHolder->ChildCount(), 0);
}

TEST_F(SpawnerTest, BossesAreSpreadIgnoreTheCapAndScoreOne) {
  spawner->maxEnemyEntities = 0;
  // The spawner is disabled and has never started: the field was measured when it was made.
  spawner->SpawnBossLevel(3, 7);
  auto bosses = LiveEnemies();
  ASSERT_EQ(bosses.size(), 3u);
  bool spread = false;
  for (Enemy* boss : bosses) {
    EXPECT_TRUE(boss->isBoss);
    EXPECT_EQ(boss->score, 1);
    EXPECT_EQ(boss->bossThresholdClicks, 7);
    EXPECT_EQ(boss->difficulty, 3) << "three bosses are of kind 2";
    if (boss->object().Position().xy().Length() > 0.01f) spread = true;
  }
  EXPECT_TRUE(spread);
  spawner->SpawnBossLevel(1, 5);
  EXPECT_EQ(LivingOfDifficulty(5).size(), 1u) << "one boss is of the last kind";
}

}  // namespace
