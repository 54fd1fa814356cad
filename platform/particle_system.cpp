/*
 * Emits, ages and retires particles, drawing angles and speeds from one generator shared by all
 * systems. Play releases the burst and restarts the emission count; each Update then runs
 * Simulate, which moves the live particles, removes expired ones and emits what has fallen due.
 * Refresh derives size and colour from age.
 */
#include "platform/particle_system.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/object.h"
#include "platform/time.h"

namespace {

std::mt19937& Generator() {
  static std::mt19937 generator(0x5eed);
  return generator;
}

float Uniform(float a, float b) {
  // An empty or reversed range returns a without consuming a draw.
  if (b <= a) return a;
  return std::uniform_real_distribution<float>(a, b)(Generator());
}

}  // namespace

void ParticleSystem::SeedRandom(uint32_t seed) { Generator().seed(seed); }

void ParticleSystem::Awake() {
  if (playOnAwake) Play();
}

void ParticleSystem::Update() { Simulate(Time::DeltaTime()); }

void ParticleSystem::Play() {
  // The burst is neither held to maxParticles nor counted in emittedCount_.
  Emit(burstCount);
  emitting_ = rateOverTime > 0;
  emittedSeconds_ = 0;
  emittedCount_ = 0;
}

void ParticleSystem::Emit(int count) {
  constexpr float kTwoPi = 6.28318530717958647692f;
  if (count <= 0) return;
  particles_.reserve(particles_.size() + static_cast<size_t>(count));
  const float k = ScaleFactor();
  for (int i = 0; i < count; ++i) {
    float angle = Uniform(0, kTwoPi);
    float speed = Uniform(startSpeedMin, startSpeedMax);
    Vec2 direction{std::cos(angle), std::sin(angle)};
    Particle p;
    p.offset = direction * shapeRadius;
    p.velocity = direction * speed;
    // Gives the new particle its size and colour at age 0, so it can be drawn before the next
    // Simulate.
    Refresh(p, k);
    particles_.push_back(p);
  }
}

void ParticleSystem::Simulate(float dtSeconds) {
  if (dtSeconds <= 0) return;
  const float k = particles_.empty() ? 1.0f : ScaleFactor();
  for (Particle& p : particles_) {
    p.ageSeconds += dtSeconds;
    p.velocity = p.velocity + gravity * dtSeconds;
    p.offset = p.offset + p.velocity * dtSeconds;
    Refresh(p, k);
  }
  // Expired particles go before the emission below, so their places count as room.
  std::erase_if(particles_, [this](const Particle& p) { return p.ageSeconds >= lifetimeSeconds; });
  if (!emitting_) return;
  // Counted from the start of the emission, so rounding never loses a particle.
  emittedSeconds_ += dtSeconds;
  double within = emittedSeconds_;
  // The last step counts only up to duration: at rate 20 and duration 1, a step ending at 1.1 s
  // makes 20 particles due, not 22.
  if (!looping && within >= duration) {
    within = duration;
    emitting_ = false;
  }
  constexpr double kSlack = 1e-4;  // float steps that should add up to a whole particle
  const auto due = static_cast<int64_t>(std::floor(rateOverTime * within + kSlack));
  const int64_t wanted = due - emittedCount_;
  // Particles over the cap are dropped, not owed: with 5 wanted and room for 2, the other 3 never
  // appear.
  emittedCount_ = due;
  const int64_t room = std::max<int64_t>(0, maxParticles - static_cast<int64_t>(particles_.size()));
  Emit(static_cast<int>(std::min(wanted, room)));
}

float ParticleSystem::ScaleFactor() const {
  if (!scaleWithObject) return 1;
  const Vec3 s = object().LossyScale();
  // The absolute value keeps a mirrored object's factor positive: a scale of (-2, 1) gives 2.
  return std::max(std::abs(s.x), std::abs(s.y));
}

void ParticleSystem::Refresh(Particle& p, float scale) const {
  // A lifetime of 0 counts as already over, which avoids dividing by zero.
  float t = lifetimeSeconds > 0 ? Clamp01(p.ageSeconds / lifetimeSeconds) : 1.0f;
  p.size = startSize * LerpUnclamped(1.0f, endSizeFactor, t) * scale;
  p.color = startColor;
  if (fadeOut) p.color.a = startColor.a * (1.0f - t);
}

// Offsets are stored unscaled and scaled here, so live particles follow a change of scale; the
// object's own rotation is not applied.
Vec3 ParticleSystem::WorldPosition(const Particle& p) const {
  Vec3 origin = object().Position();
  const float k = ScaleFactor();
  return {origin.x + p.offset.x * k, origin.y + p.offset.y * k, origin.z};
}
