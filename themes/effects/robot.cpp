/*
 * Start caches the renderer on the first child, and SetEyes is the one place that writes to it, so
 * the null check there covers all three callbacks.
 */
#include "themes/effects/robot.h"

#include "platform/object.h"
#include "platform/sprite_renderer.h"
#include "themes/effects/effect_parts.h"

void Robot::Start() { eyes = effect_parts::ChildSprite(object(), 0); }

void Robot::SetEyes(Color color) {
  if (eyes) eyes->color = color;
}

void Robot::BeingHeld(float value) { SetEyes(Lerp(Color::Black(), Color::Red(), value)); }
void Robot::OnTouchEnded() { SetEyes(Color::Black()); }
void Robot::OnDeath(bool withParticles) { SetEyes(withParticles ? Color::Red() : Color::Black()); }
