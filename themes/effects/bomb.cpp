/*
 * Start caches the object's own renderer and the callbacks replace its whole colour, alpha
 * included; a held value of 0.5 gives the midpoint of white and red.
 */
#include "themes/effects/bomb.h"

#include "platform/object.h"
#include "platform/sprite_renderer.h"

void Bomb::Start() { sr = object().GetBehaviour<SpriteRenderer>(); }

void Bomb::BeingHeld(float value) {
  if (sr) sr->color = Lerp(Color::White(), c, value);
}

void Bomb::OnTouchEnded() {
  if (sr) sr->color = Color::White();
}

void Bomb::OnDeath(bool withParticles) {
  if (sr) sr->color = withParticles ? c : Color::White();
}
