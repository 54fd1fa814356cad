#pragma once
// A burst emitter on a scene object: Play() releases burstCount particles from the
// object's position in random directions; each lives lifetimeSeconds of game time (the
// time scale applies), falls under gravity, shrinks or grows towards endSizeFactor and
// may fade out. Particles live in the emitter's space (offsets from its world position),
// so an effect placed right after Instantiate shows where it was put. Owned by its object.

#include <cstdint>
#include <vector>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/sprite.h"

class ParticleSystem : public Behaviour {
 public:
  struct Particle {
    Vec2 offset;            // world units from the emitter's world position
    Vec2 velocity;          // units/s
    float ageSeconds = 0;
    float size = 0;         // current diameter in world units
    Color color;            // current colour, fade applied
  };

  SpriteRef sprite;                     // the particle image; nothing is drawn while empty
  Color startColor = Color::White();
  int burstCount = 12;
  float lifetimeSeconds = 0.6f;
  float startSpeedMin = 1.0f;           // units/s
  float startSpeedMax = 3.0f;           // units/s
  float startSize = 0.25f;              // world units
  float endSizeFactor = 0.2f;           // size at the end of life, times startSize
  Vec2 gravity{0, 0};                   // units/s^2
  bool fadeOut = true;                  // alpha goes from startColor's to 0 over the life
  int sortingOrder = 0;
  bool playOnAwake = true;

  // Emits one burst of burstCount particles (adding to any still alive).
  void Play();
  // Removes every live particle.
  void Clear() { particles_.clear(); }
  bool HasParticles() const { return !particles_.empty(); }

  const std::vector<Particle>& Particles() const { return particles_; }
  // A particle's position in the world: the emitter's world position plus its offset.
  Vec3 WorldPosition(const Particle& p) const;

  // Advances every particle by dtSeconds (Update does this with Time::DeltaTime()).
  void Simulate(float dtSeconds);

  // Reseeds the generator all particle systems draw directions and speeds from; cosmetic
  // randomness stays off the game's Random so scripted draws are not consumed by effects.
  static void SeedRandom(uint32_t seed);

 protected:
  void Awake() override;
  void Update() override;

 private:
  void Refresh(Particle& p) const;

  std::vector<Particle> particles_;
};
