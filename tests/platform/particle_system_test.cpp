// Burst particles: count, lifetime on game time, gravity, size and fade, and effect
// templates destroyed after a delay.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine.h"
#include "platform/particle_system.h"
#include "platform/scene.h"
#include "platform/template.h"
#include "platform/time.h"

namespace {

class ParticleSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed seed makes the random directions and speeds repeat, so checks on their spread cannot
    // fail by chance from run to run.
    ParticleSystem::SeedRandom(7);
    engine.AddScene(0, "Test", [](Scene&) {});
    engine.LoadScene(0);
  }
  // The time scale is shared by the whole process. Tests here set it to 0 or 0.5, and later ones
  // would run frozen or slow without this reset.
  void TearDown() override { Time::SetTimeScale(1); }
  // A system configured before Awake, so playOnAwake sees the settings.
  ParticleSystem& AddSystem(std::function<void(ParticleSystem&)> configure, Vec3 position = {}) {
    auto t = std::make_shared<Template>();
    t->position = position;
    t->build = [configure](Object& root) { configure(*root.AddBehaviour<ParticleSystem>()); };
    // The scene owns the system, so the reference is good only while its object lives; a test that
    // destroys the object watches it through a Weak.
    return *engine.scene().Instantiate(*t).GetBehaviour<ParticleSystem>();
  }
  Engine engine;
};

TEST_F(ParticleSystemTest, PlayOnAwakeEmitsOneBurstAndPlayAddsAnother) {
  ParticleSystem& system = AddSystem([](ParticleSystem& p) { p.burstCount = 9; });
  EXPECT_EQ(system.Particles().size(), 9u);
  // Playing again keeps the particles already in flight and adds a second burst to them: 9 + 9.
  system.Play();
  EXPECT_EQ(system.Particles().size(), 18u);

  ParticleSystem& idle = AddSystem([](ParticleSystem& p) { p.playOnAwake = false; });
  EXPECT_FALSE(idle.HasParticles());
}

TEST_F(ParticleSystemTest, ParticlesExpireAfterTheirLifetimeOfGameTime) {
  // The lifetime falls between two frames, so rounding in the summed steps cannot change the
  // outcome: alive at 0.3 s, gone at 0.4 s.
  ParticleSystem& system = AddSystem([](ParticleSystem& p) { p.lifetimeSeconds = 0.35f; });
  engine.RunFrame(0.1f);  // Start; the first Update ages them
  engine.RunFrame(0.1f);
  engine.RunFrame(0.1f);
  EXPECT_TRUE(system.HasParticles());
  EXPECT_NEAR(system.Particles().front().ageSeconds, 0.3f, 1e-5f);
  engine.RunFrame(0.1f);
  EXPECT_FALSE(system.HasParticles());
}

TEST_F(ParticleSystemTest, TimeScaleApplies) {
  ParticleSystem& system = AddSystem([](ParticleSystem& p) { p.lifetimeSeconds = 0.15f; });
  Time::SetTimeScale(0);
  for (int i = 0; i < 10; ++i) engine.RunFrame(0.1f);
  ASSERT_TRUE(system.HasParticles());
  EXPECT_EQ(system.Particles().front().ageSeconds, 0.0f);
  // At half speed a 0.1 s frame ages particles by 0.05 s. Two frames make 0.1 s; the third reaches
  // 0.15 s, and an age equal to the lifetime already ends the particle.
  Time::SetTimeScale(0.5f);
  engine.RunFrame(0.1f);
  engine.RunFrame(0.1f);
  EXPECT_TRUE(system.HasParticles());
  engine.RunFrame(0.1f);
  EXPECT_FALSE(system.HasParticles());
}

TEST_F(ParticleSystemTest, SpeedsStayInRangeInAllDirections) {
  ParticleSystem& system = AddSystem([](ParticleSystem& p) {
    p.burstCount = 200;
    p.startSpeedMin = 2;
    p.startSpeedMax = 4;
    p.lifetimeSeconds = 10;
  });
  // Advances the system directly, without engine frames. Speeds of 2 to 4 over half a second put
  // the particles 1 to 2 units out.
  system.Simulate(0.5f);
  int quadrants[4] = {};
  for (const auto& p : system.Particles()) {
    float distance = p.offset.Length();
    EXPECT_GE(distance, 1.0f - 1e-4f);
    EXPECT_LE(distance, 2.0f + 1e-4f);
    // Adds 1 for negative x and 2 for negative y, so (-1, 1) lands in 1 and (-1, -1) in 3. An even
    // spread of 200 is 50 a quadrant; 20 leaves ample room for chance.
    ++quadrants[(p.offset.x >= 0 ? 0 : 1) + (p.offset.y >= 0 ? 0 : 2)];
  }
  for (int count : quadrants) EXPECT_GT(count, 20);
}

TEST_F(ParticleSystemTest, GravityPullsParticlesDown) {
  ParticleSystem& system = AddSystem([](ParticleSystem& p) {
    p.startSpeedMin = p.startSpeedMax = 0;
    p.gravity = {0, -10};
    p.lifetimeSeconds = 5;
  });
  // Small steps keep the integration error inside the tolerance: updating velocity before position
  // gives -5.05 after 100 steps, the other order -4.95.
  for (int i = 0; i < 100; ++i) system.Simulate(0.01f);
  for (const auto& p : system.Particles()) {
    EXPECT_NEAR(p.offset.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.offset.y, -5.0f, 0.1f);  // g t^2 / 2 after 1 s
    EXPECT_NEAR(p.velocity.y, -10.0f, 1e-3f);
  }
}

struct FadeCase {
  bool fadeOut;
  float ageFraction;
  float expectedAlpha;
  float expectedSizeUnits;
};

// Adds the parameter through WithParamInterface because the fixture already derives from Test;
// TestWithParam would bring in a second Test base.
class ParticleFadeTest : public ParticleSystemTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(ParticleFadeTest, SizeAndAlphaFollowTheAge) {
  const FadeCase c = GetParam();
  ParticleSystem& system = AddSystem([&](ParticleSystem& p) {
    p.fadeOut = c.fadeOut;
    p.startColor = {1, 0.5f, 0, 0.8f};
    p.lifetimeSeconds = 2;
    p.startSize = 0.4f;
    p.endSizeFactor = 0.25f;
  });
  // Ages are given as a fraction of the 2 s lifetime, so 0.75 simulates 1.5 s.
  system.Simulate(2 * c.ageFraction);
  ASSERT_TRUE(system.HasParticles());
  for (const auto& p : system.Particles()) {
    EXPECT_NEAR(p.color.a, c.expectedAlpha, 1e-4f);
    EXPECT_FLOAT_EQ(p.color.g, 0.5f);
    EXPECT_NEAR(p.size, c.expectedSizeUnits, 1e-4f);
  }
}

// Size runs linearly from startSize to startSize times endSizeFactor: at 0.75 it is 0.4 * (1 -
// 0.75 * 0.75) = 0.175. Alpha fades from the start colour's own 0.8, giving 0.2 there, and stays
// 0.8 without fadeOut.
INSTANTIATE_TEST_SUITE_P(Ages, ParticleFadeTest,
                         ::testing::Values(FadeCase{true, 0, 0.8f, 0.4f}, FadeCase{true, 0.5f, 0.4f, 0.25f},
                                           FadeCase{true, 0.75f, 0.2f, 0.175f},
                                           FadeCase{false, 0.75f, 0.8f, 0.175f}));

TEST_F(ParticleSystemTest, AnEffectPlacedAfterInstantiateEmitsWhereItWasPutAndDiesAfterItsDelay) {
  ParticleSystem& system = AddSystem([](ParticleSystem& p) { p.startSpeedMin = p.startSpeedMax = 0; });
  Weak<Object> effect(&system.object());
  // The burst was emitted before this move. Particles store offsets from the object, so they must
  // follow it.
  system.object().SetPosition({2, -3, 0});
  EXPECT_EQ(system.WorldPosition(system.Particles().front()), (Vec3{2, -3, 0}));

  engine.scene().Destroy(system.object(), 2);
  // 19 frames make 1.9 s, short of the delay. Two more follow, because twenty float steps of 0.1
  // may sum to just under 2.
  for (int i = 0; i < 19; ++i) engine.RunFrame(0.1f);
  EXPECT_TRUE(effect);
  engine.RunFrame(0.1f);
  engine.RunFrame(0.1f);
  EXPECT_FALSE(effect);
}

TEST_F(ParticleSystemTest, ARateOverTimeEmitsThatManyPerSecondForItsDuration) {
  ParticleSystem& system = AddSystem([](ParticleSystem& p) {
    p.burstCount = 0;
    p.rateOverTime = 20;
    p.duration = 0.5f;
    p.lifetimeSeconds = 10;
  });
  EXPECT_FALSE(system.HasParticles()) << "no burst";
  EXPECT_TRUE(system.IsEmitting());
  // 20 a second over 0.4 s is 8. The long lifetime keeps expiry out of the counts.
  for (int i = 0; i < 4; ++i) system.Simulate(0.1f);
  EXPECT_EQ(system.Particles().size(), 8u);
  system.Simulate(0.15f);  // only 0.1 s of it is within the duration
  EXPECT_EQ(system.Particles().size(), 10u);
  EXPECT_FALSE(system.IsEmitting());
  system.Simulate(1);
  EXPECT_EQ(system.Particles().size(), 10u);
}

TEST_F(ParticleSystemTest, ALoopingSystemEmitsUntilStoppedAndCarriesFractions) {
  ParticleSystem& system = AddSystem([](ParticleSystem& p) {
    p.burstCount = 2;
    p.rateOverTime = 15;
    p.looping = true;
    p.lifetimeSeconds = 100;
  });
  EXPECT_EQ(system.Particles().size(), 2u);
  // Each step is worth 1.5 particles. Dropping the fraction would emit 300 in all instead of 450,
  // and repeating the burst on each loop would exceed 452.
  for (int i = 0; i < 300; ++i) system.Simulate(0.1f);  // 30 s, far beyond the duration
  EXPECT_EQ(system.Particles().size(), 2u + 450u);
  system.Stop();
  system.Simulate(1);
  EXPECT_EQ(system.Particles().size(), 452u);
}

TEST_F(ParticleSystemTest, EmissionPausesAtTheCapAndAtTimeScaleZero) {
  ParticleSystem& capped = AddSystem([](ParticleSystem& p) {
    p.burstCount = 0;
    p.rateOverTime = 100;
    p.looping = true;
    p.maxParticles = 7;
    p.lifetimeSeconds = 100;
  });
  capped.Simulate(1);
  EXPECT_EQ(capped.Particles().size(), 7u);
  Time::SetTimeScale(0);
  ParticleSystem& frozen = AddSystem([](ParticleSystem& p) {
    p.burstCount = 0;
    p.rateOverTime = 100;
    p.looping = true;
  });
  // Frames pass scaled time to the system, which is zero here, whereas the capped system above was
  // given its second directly.
  for (int i = 0; i < 10; ++i) engine.RunFrame(0.1f);
  EXPECT_FALSE(frozen.HasParticles());
}

TEST_F(ParticleSystemTest, AShapeRadiusStartsParticlesOnACircleMovingAlongItsRadius) {
  ParticleSystem& inward = AddSystem(
      [](ParticleSystem& p) {
        p.burstCount = 20;
        p.shapeRadius = 0.5f;
        p.startSpeedMin = p.startSpeedMax = -1;
        p.scaleWithObject = true;
      },
      {1, 1, 0});
  // Scaled after the burst: offsets stay 0.5 in the object's own units, while the world distance
  // from (1, 1) doubles to 1.
  inward.object().SetLocalScale({2, 2, 2});
  for (const auto& p : inward.Particles()) {
    EXPECT_NEAR(p.offset.Length(), 0.5f, 1e-5f);
    // A zero cross product means velocity and offset lie on one line; the negative dot product
    // below means they point opposite ways, which is what a negative speed gives.
    EXPECT_NEAR(p.offset.x * p.velocity.y - p.offset.y * p.velocity.x, 0, 1e-5f) << "along the radius";
    EXPECT_LT(p.offset.x * p.velocity.x + p.offset.y * p.velocity.y, 0) << "inward";
    const Vec3 world = inward.WorldPosition(p);
    EXPECT_NEAR(Vec2(world.x - 1, world.y - 1).Length(), 1.0f, 1e-5f) << "offsets follow the world scale";
  }
  inward.Simulate(0.01f);
  // The reported size includes the object's scale of 2. The lifetime is not set in this test, so
  // the 0.6 has to match the system's default.
  EXPECT_NEAR(inward.Particles().front().size, 2 * inward.startSize * LerpUnclamped(1, inward.endSizeFactor, 0.01f / 0.6f),
              1e-4f);
}

}  // namespace
