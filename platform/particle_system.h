#pragma once
// A particle emitter on a scene object. Play() releases a burst of burstCount particles
// and, when rateOverTime is above 0, keeps emitting that many per second of game time: for
// duration seconds, or until Stop() when looping. Particles start on a circle of
// shapeRadius around the object (a point when 0) and move along its radius, outward for a
// positive speed and inward for a negative one. Each lives lifetimeSeconds of game time
// (the time scale applies), falls under gravity, shrinks or grows towards endSizeFactor
// and may fade out. Particles live in the emitter's space (offsets from its world
// position), so an effect placed right after Instantiate shows where it was put; with
// scaleWithObject the offsets and sizes also follow the object's world scale, so a glow on
// a growing enemy grows with it. Owned by its object.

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
  float rateOverTime = 0;               // particles per second while emitting; 0: bursts only
  bool looping = false;                 // emits until Stop(); otherwise for duration seconds
  float duration = 1;                   // game seconds of emission after Play() when not looping
  int maxParticles = 1000;              // emission pauses while this many are alive
  float shapeRadius = 0;                // world units (times the scale with scaleWithObject)
  bool scaleWithObject = false;
  float lifetimeSeconds = 0.6f;
  float startSpeedMin = 1.0f;           // units/s; negative moves towards the centre
  float startSpeedMax = 3.0f;           // units/s
  float startSize = 0.25f;              // world units
  float endSizeFactor = 0.2f;           // size at the end of life, times startSize
  Vec2 gravity{0, 0};                   // units/s^2
  bool fadeOut = true;                  // alpha goes from startColor's to 0 over the life
  int sortingOrder = 0;
  bool playOnAwake = true;

  // Emits one burst of burstCount particles (adding to any still alive) and starts the
  // emission over time when rateOverTime is above 0.
  void Play();
  // Ends the emission over time; live particles run out their lives.
  void Stop() { emitting_ = false; }
  bool IsEmitting() const { return emitting_; }
  // Removes every live particle.
  void Clear() { particles_.clear(); }
  bool HasParticles() const { return !particles_.empty(); }

  const std::vector<Particle>& Particles() const { return particles_; }
  // A particle's position in the world: the emitter's world position plus its offset.
  Vec3 WorldPosition(const Particle& p) const;

  // Advances every particle by dtSeconds and emits what the rate over time asks for in that
  // time (Update does this with Time::DeltaTime()).
  void Simulate(float dtSeconds);

  // Reseeds the generator all particle systems draw directions and speeds from; cosmetic
  // randomness stays off the game's Random so scripted draws are not consumed by effects.
  static void SeedRandom(uint32_t seed);

 protected:
  void Awake() override;
  void Update() override;

 private:
  void Refresh(Particle& p, float scale) const;
  void Emit(int count);
  float ScaleFactor() const;

  std::vector<Particle> particles_;
  bool emitting_ = false;
  double emittedSeconds_ = 0;  // game time since Play() started the emission
  int64_t emittedCount_ = 0;   // particles the emission has released (or dropped at the cap)
};
