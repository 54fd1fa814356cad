/*
 * Start draws a random angle, phase and turning direction, and Update derives hue and rotation
 * from them each frame.
 */
#include "themes/effects/bubble.h"

#include <cmath>

#include "platform/object.h"
#include "platform/random.h"
#include "platform/sprite_renderer.h"
#include "platform/time.h"

namespace {
constexpr float kPi = 3.1415927f;
constexpr float kSaturation = 0.5f;
}  // namespace

void Bubble::Start() {
  sr = object().GetBehaviour<SpriteRenderer>();
  object().Rotate({0, 0, static_cast<float>(Random::Int(0, 360))});
  colorOffset = Random::Float(0, kPi);
  rotationDirection = Random::Float(0, 1) >= 0.5f ? 1.0f : -1.0f;
}

void Bubble::Update() {
  // The sine's -1 to 1 becomes a hue of 0 to 1; at colorSpeed 1 a full cycle takes about 6.28 game
  // seconds.
  colorTime = 0.5f + 0.5f * std::sin(colorOffset + static_cast<float>(Time::GameTime()) * colorSpeed);
  if (sr) sr->color = HsvToRgb(colorTime, kSaturation, 1);
  object().Rotate({0, 0, Time::DeltaTime() * rotationSpeed * rotationDirection});
}
