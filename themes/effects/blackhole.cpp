/*
 * Start finds the glow and sets particle colour and drag once; after that the touch and death
 * callbacks change only the glow's alpha.
 */
#include "themes/effects/blackhole.h"

#include "gameplay/enemy.h"
#include "platform/object.h"
#include "platform/particle_system.h"
#include "platform/rigidbody2d.h"
#include "themes/effects/effect_parts.h"

using effect_parts::SetAlpha;

void Blackhole::Start() {
  glow = effect_parts::ChildSprite(object(), 0);
  SetAlpha(glow, 0);
  // Without an enemy, difficulty 1 picks slot 0. Difficulty 5 picks slot 4, and a value outside 1
  // to 5 leaves the particles' colour as it was.
  const int d = enemy ? enemy->difficulty : 1;
  if (Object* decoration = effect_parts::Child(object(), 0))
    if (Object* sparks = effect_parts::Child(*decoration, 1))
      if (auto* particles = sparks->GetBehaviour<ParticleSystem>(); particles && d >= 1 && d <= 5)
        particles->startColor = colors[static_cast<size_t>(d - 1)];
  if (auto* rb = object().GetBehaviour<Rigidbody2D>()) rb->drag = kDrag;
}

void Blackhole::BeingHeld(float value) { SetAlpha(glow, value); }
void Blackhole::OnTouchEnded() { SetAlpha(glow, 0); }
void Blackhole::OnDeath(bool withParticles) { SetAlpha(glow, withParticles ? 1.0f : 0.0f); }
