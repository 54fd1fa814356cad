// An enemy's own life: appearing, start velocity, growth reports, death.
#include "tests/gameplay/play_field.h"

#include "gameplay/effect.h"
#include "util/sound.h"

namespace {

// Shared by all recording effects in the order of their calls; it outlives each test, so SetUp
// empties it.
std::vector<std::string> effectCalls;

// Values are cut, not rounded, to four characters: 0.5 is recorded as 0.50. Start notes whether
// the effect already knew its enemy by then.
class RecordingEffect : public Effect {
 public:
  void OnActive() override { effectCalls.push_back("active"); }
  void BeingHeld(float value) override { effectCalls.push_back("held " + std::to_string(value).substr(0, 4)); }
  void OnTouchEnded() override { effectCalls.push_back("ended"); }
  void OnDeath(bool withParticles) override { effectCalls.push_back(withParticles ? "death pop" : "death quiet"); }

 protected:
  void Start() override { effectCalls.push_back(enemy ? "start with enemy" : "start without enemy"); }
};

class EnemyTest : public PlayField {
 protected:
  void SetUp() override {
    PlayField::SetUp();
    effectCalls.clear();
  }
};

TEST_F(EnemyTest, StartVelocityIsNeverRightOrUp) {
  // Works on a copy of the template, so the prefab other spawns use keeps its own velocity. The
  // old build function is captured by value because the new one replaces it and still has to call
  // it.
  auto t = std::make_shared<Template>(*types[0].prefab);
  auto build = t->build;
  t->build = [build](Object& o) {
    build(o);
    o.GetBehaviour<Enemy>()->maxRandomVelocity = 2;
  };
  struct Case {
    int a, b;
    Vec2 expected;
  };
  for (Case c : {Case{-1, -1, {-2, -2}}, Case{-1, 0, {-2, 0}}, Case{0, -1, {0, -2}}, Case{0, 0, {0, 0}}}) {
    Object& o = scene().Instantiate(*t, spawner->enemyHolder);
    // The numbers are scripted before the first frame, in which the enemy starts and draws them.
    // Each is multiplied by maxRandomVelocity, so -1 becomes -2 and 0 stays 0.
    Random::ScriptInts({c.a, c.b, 0});
    Frame();
    Vec2 v = o.GetBehaviour<Rigidbody2D>()->velocity();
    EXPECT_NEAR(v.x, c.expected.x, 0.05f);
    EXPECT_NEAR(v.y, c.expected.y, 0.05f);
    scene().Destroy(o);
  }
}

TEST_F(EnemyTest, AppearsOverAFifthOfASecondThenTellsItsEffect) {
  Object& o = scene().Instantiate(*types[0].prefab, spawner->enemyHolder);
  o.AddBehaviour<RecordingEffect>();
  Enemy* enemy = o.GetBehaviour<Enemy>();
  bool initRan = false;
  enemy->onInit = [&] { initRan = true; };
  // Scale and collider are checked before any frame has run: an enemy must be invisible and
  // untouchable from its creation, not from its start.
  EXPECT_EQ(o.localScale(), Vec3::Zero());
  EXPECT_FALSE(enemy->col->enabled());
  Frames(10);
  EXPECT_FALSE(initRan);
  Frames(2);
  EXPECT_TRUE(initRan);
  EXPECT_TRUE(enemy->col->enabled());
  EXPECT_EQ(o.localScale(), Vec3::One());
  EXPECT_EQ(effectCalls, (std::vector<std::string>{"start with enemy", "active"}));
}

// The fraction is (scale - 1) / 4: scale 3 gives 0.50, 5 gives 1.00, and 9 would give 2 but is
// held at 1.
TEST_F(EnemyTest, BeingHeldReportsTheGrownFractionClamped) {
  // The effect is attached the way a theme does it: right after creation, before the start.
  Object& o = scene().Instantiate(*types[0].prefab, spawner->enemyHolder);
  o.AddBehaviour<RecordingEffect>();
  // 15 frames outlast the appearing, so the clear that follows drops the start and active calls
  // and leaves only the reports under test.
  Frames(15);
  effectCalls.clear();
  Enemy* e = o.GetBehaviour<Enemy>();
  for (float scale : {1.0f, 3.0f, 5.0f, 9.0f}) {
    o.SetLocalScale(Vec3::One() * scale);
    e->BeingHeld();
  }
  EXPECT_EQ(effectCalls, (std::vector<std::string>{"held 0.00", "held 0.50", "held 1.00", "held 1.00"}));
}

// Each click reports the clicks before it, in fifths, and the scale follows as 1 + 4 * fraction,
// so the fifth gives 0.80 and 4.2. The release adds no "ended" entry and leaves the size alone.
TEST_F(EnemyTest, BossTapsReportTheirStepsAndReleaseDoesNotTellTheEffect) {
  Object& o = scene().Instantiate(*types[0].prefab, spawner->enemyHolder);
  o.AddBehaviour<RecordingEffect>();
  Frames(15);
  effectCalls.clear();
  Enemy* boss = o.GetBehaviour<Enemy>();
  boss->isBoss = true;
  for (int i = 0; i < 5; ++i) boss->ClickBoss();
  boss->OnTouchEnded();
  EXPECT_EQ(effectCalls, (std::vector<std::string>{"held 0.00", "held 0.20", "held 0.40", "held 0.60", "held 0.80"}));
  EXPECT_NEAR(o.localScale().x, 4.2f, 1e-4);
}

TEST_F(EnemyTest, APopPlaysTheThemeSoundAndLeavesAnExplosionForTwoSeconds) {
  Object& registryObject = scene().CreateObject("Sound");
  // The object stays inactive while its list is filled, so the sound registry comes to life with
  // the clip already in it.
  registryObject.SetActive(false);
  auto* sound = registryObject.AddBehaviour<Sound>();
  auto clip = std::make_shared<AudioClip>();
  clip->name = "pop-clip";
  clip->samples.assign(100, 0.1f);
  sound->sounds.push_back({"pop", clip, nullptr});
  registryObject.SetActive(true);

  auto explosion = std::make_shared<Template>();
  explosion->name = "Explosion";
  Enemy* quiet = PlaceEnemy(0, {-1, 0});
  Enemy* popped = PlaceEnemy(0, {1, 0});
  quiet->enemyExplosionPrefab = explosion;
  popped->enemyExplosionPrefab = explosion;
  Weak<Enemy> weakPopped(popped);

  quiet->Die(false);
  EXPECT_TRUE(Audio::RecentPlays().empty());
  popped->Die(true);
  ASSERT_EQ(Audio::RecentPlays().size(), 1u);
  EXPECT_EQ(Audio::RecentPlays()[0].clipName, "pop-clip");
  EXPECT_TRUE(popped->dead);
  EXPECT_FALSE(popped->col->enabled());

  auto explosions = [&] {
    int n = 0;
    for (Object* root : scene().Roots()) n += root->name == "Explosion";
    return n;
  };
  EXPECT_EQ(explosions(), 1) << "only the pop leaves one";
  Frames(16);  // 0.3 s of death animation and one frame
  EXPECT_FALSE(weakPopped);
  EXPECT_EQ(explosions(), 1);
  // Together with the 16 frames before, this is 106 frames or 2.12 s since the pop, just past the
  // explosion's two seconds.
  Frames(90);
  EXPECT_EQ(explosions(), 0);
}

TEST_F(EnemyTest, DyingFadesAndShrinksToNothing) {
  Enemy* enemy = PlaceEnemy(0, {0, 0});
  enemy->sr->color = {1, 0.5f, 0.5f, 1};
  enemy->Die(false);
  // 0.16 s of the 0.3 s animation: an even fade stands near 0.47, inside both bounds. Only alpha
  // may change, so green keeps its 0.5.
  Frames(8);
  EXPECT_LT(enemy->sr->color.a, 0.6f);
  EXPECT_GT(enemy->sr->color.a, 0.3f);
  EXPECT_EQ(enemy->sr->color.g, 0.5f);
  EXPECT_LT(enemy->object().localScale().x, 0.6f);
}

}  // namespace
