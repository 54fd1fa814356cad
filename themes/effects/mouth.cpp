/*
 * Uses progress directly as the y scale of the object's first child; SetOpening ignores null, so
 * an enemy without that child is left unchanged.
 */
#include "themes/effects/mouth.h"

#include "themes/effects/effect_parts.h"

using effect_parts::SetOpening;

void Mouth::Start() { mouth = Weak<Object>(effect_parts::Child(object(), 0)); }
void Mouth::BeingHeld(float value) { SetOpening(mouth.Get(), value); }
void Mouth::OnTouchEnded() { SetOpening(mouth.Get(), 0); }
void Mouth::OnDeath(bool withParticles) { SetOpening(mouth.Get(), withParticles ? 1.0f : 0.0f); }
