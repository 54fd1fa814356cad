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
  constexpr float kTwoPi = 6.28318530717958647692f;
  particles_.reserve(particles_.size() + static_cast<size_t>(std::max(burstCount, 0)));
  for (int i = 0; i < burstCount; ++i) {
    float angle = Uniform(0, kTwoPi);
    float speed = Uniform(startSpeedMin, startSpeedMax);
    Particle p;
    p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
    Refresh(p);
    particles_.push_back(p);
  }
}

void ParticleSystem::Simulate(float dtSeconds) {
  if (dtSeconds <= 0) return;
  for (Particle& p : particles_) {
    p.ageSeconds += dtSeconds;
    p.velocity = p.velocity + gravity * dtSeconds;
    p.offset = p.offset + p.velocity * dtSeconds;
    Refresh(p);
  }
  std::erase_if(particles_, [this](const Particle& p) { return p.ageSeconds >= lifetimeSeconds; });
}

void ParticleSystem::Refresh(Particle& p) const {
  float t = lifetimeSeconds > 0 ? Clamp01(p.ageSeconds / lifetimeSeconds) : 1.0f;
  p.size = startSize * LerpUnclamped(1.0f, endSizeFactor, t);
  p.color = startColor;
  if (fadeOut) p.color.a = startColor.a * (1.0f - t);
}

Vec3 ParticleSystem::WorldPosition(const Particle& p) const {
  Vec3 origin = object().Position();
  return {origin.x + p.offset.x, origin.y + p.offset.y, origin.z};
}
