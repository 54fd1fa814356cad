/*
 * Start caches the sprite that the other callbacks fade through alpha alone; when child 0 has
 * none, the cached null turns each callback into a no-op.
 */
#include "themes/effects/alien.h"

#include "platform/object.h"
#include "themes/effects/effect_parts.h"

using effect_parts::SetAlpha;

void Alien::Start() {
  alienEyes = effect_parts::ChildSprite(object(), 0);
  SetAlpha(alienEyes, 0);
}

void Alien::BeingHeld(float value) { SetAlpha(alienEyes, value); }
void Alien::OnTouchEnded() { SetAlpha(alienEyes, 0); }
void Alien::OnDeath(bool withParticles) { SetAlpha(alienEyes, withParticles ? 1.0f : 0.0f); }
