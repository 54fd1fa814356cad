// The moments a run raises for the interface (a wave cleared, a new best wave, a boss
// wave, a lost run), and the touch input's boss taps and pops, on the wave loop's field.
#include <utility>
#include <vector>

#include "platform/particle_system.h"
#include "tests/gameplay/game_field.h"

namespace {

using Moment = Game::Moment;
using Raised = std::vector<std::pair<Moment, int32_t>>;

class MomentsTest : public GameField {
 protected:
  void Listen() {
    raised.clear();
    game->onMoment.AddListener([this](Moment m, int32_t wave) { raised.emplace_back(m, wave); });
  }
  void ClearWave() {
    game->AddScore(game->enemiesPerWave);
    Frame();
    RunPause();
  }
  void RunPause() {
    for (int n = 0; n < 1000 && game->waveIntermission(); ++n) Frame();
  }
  Raised raised;
};

struct RunCase {
  const char* name;
  int storedBest;
  int firstWave;
  int wavesCleared;  // then the next wave runs out of time
  Raised expected;
};

TEST_F(MomentsTest, ARunRaisesItsMomentsInOrderAndANewBestOnlyOnce) {
  const RunCase cases[] = {
      // A first run has no record to beat.
      {"first run", 0, 1, 1, {{Moment::WaveCleared, 1}, {Moment::Lost, 2}}},
      {"passes the record once",
       2,
       2,
       2,
       {{Moment::WaveCleared, 2}, {Moment::NewBestWave, 3}, {Moment::WaveCleared, 3}, {Moment::Lost, 4}}},
      {"stops short of the record", 9, 1, 0, {{Moment::Lost, 1}}},
      // A boss wave that is also a new best: the boss wave comes first.
      {"boss wave past the record", 3, 5, 0, {{Moment::BossWave, 5}, {Moment::NewBestWave, 5}, {Moment::Lost, 5}}},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    Tutorial::SetTutorialWatched(true);
    Reload();
    Game::SetBestWave(c.storedBest);
    Game::upgradeValues[Game::kStartingWave] = static_cast<float>(c.firstWave);
    Listen();
    Frame();  // the game starts
    for (int w = 0; w < c.wavesCleared; ++w) ClearWave();
    RunWaveTo(10);
    EXPECT_TRUE(game->lost());
    EXPECT_EQ(raised, c.expected);
  }
}

TEST_F(MomentsTest, ChillModeRaisesNoMoment) {
  Reload();
  Game::chillMode = true;
  Listen();
  Frames(3);
  game->Lose();
  EXPECT_TRUE(raised.empty());
}

// Boss taps: every counted tap but the last is a boss tap; the last is a pop, which
// plays the boss pop in place of the theme's sound and bursts a bigger explosion.
TEST_F(MomentsTest, BossTapsUntilThePopThenABiggerPop) {
  auto explosion = std::make_shared<Template>();
  explosion->name = "Explosion";
  explosion->build = [](Object& root) {
    auto* p = root.AddBehaviour<ParticleSystem>();
    p->burstCount = 10;
    p->lifetimeSeconds = 1;
  };
  Enemy* plain = PlaceEnemy(0, {-2, 0});
  Enemy* boss = PlaceEnemy(1, {2, 0});
  for (Enemy* e : {plain, boss}) {
    e->enemyExplosionPrefab = explosion;
    e->popSound = "pop";
  }
  boss->isBoss = true;
  boss->bossThresholdClicks = 3;
  int taps = 0;
  std::vector<bool> popped;
  controls->onBossTap.AddListener([&](Enemy& e) {
    EXPECT_EQ(&e, boss);
    ++taps;
  });
  controls->onPopped.AddListener([&](Enemy& e) { popped.push_back(e.isBoss); });
  auto explosions = [&] { return scene().FindAll<ParticleSystem>(); };
  for (int tap = 1; tap <= 3; ++tap) {
    Down(tap, {2, 0});
    Frames(2);
    Up(tap, {2, 0});
    Frames(2);
    EXPECT_EQ(taps, std::min(tap, 2)) << "tap " << tap;
  }
  ASSERT_EQ(popped, std::vector<bool>{true});
  ASSERT_EQ(explosions().size(), 1u);
  const size_t bossParticles = explosions()[0]->Particles().size();
  EXPECT_EQ(bossParticles, 30u) << "three bursts of ten";

  // The plain enemy grows to its pop under a held finger.
  Down(9, {-2, 0}, 6.666f);
  for (int n = 0; n < 60 && !plain->dead; ++n) Move(9, {-2, 0}, 6.666f), Frame();
  ASSERT_TRUE(plain->dead);
  EXPECT_EQ(popped, (std::vector<bool>{true, false}));
  EXPECT_EQ(taps, 2);
}

}  // namespace
