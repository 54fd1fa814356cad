/*
 * The callbacks all reduce to a yes or no for Show, which looks the sprite up afresh each time. A
 * held value of exactly 0.5 still shows the normal sprite.
 */
#include "themes/effects/faces.h"

#include "gameplay/enemy.h"
#include "platform/sprite_renderer.h"
#include "themes/effects/effect_parts.h"

void Faces::Show(bool expanded) {
  if (!enemy || !enemy->sr) return;
  SpriteRef sprite = expanded ? effect_parts::ExpandedSprite(*enemy) : effect_parts::NormalSprite(*enemy);
  if (expanded && !sprite) sprite = effect_parts::NormalSprite(*enemy);
  if (sprite) enemy->sr->sprite = sprite;
}

void Faces::BeingHeld(float value) { Show(value > 0.5f); }
void Faces::OnTouchEnded() { Show(false); }
void Faces::OnDeath(bool withParticles) { Show(withParticles); }
