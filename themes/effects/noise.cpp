/*
 * Update moves i from 0 to 1 between two colours, then picks the next target.
 */
#include "themes/effects/noise.h"

#include "platform/object.h"
#include "platform/random.h"
#include "platform/sprite_renderer.h"
#include "platform/time.h"

namespace {
constexpr float kBlendsPerSecond = 5;
constexpr Color kBlue{0, 0, 1, 1};
}  // namespace

void Noise::Start() {
  sr = object().GetBehaviour<SpriteRenderer>();
  colorStart = Color::White();
  colorEnd = kBlue;
}

void Noise::Update() {
  if (!sr) return;
  i += kBlendsPerSecond * Time::DeltaTime();
  // Lerp blends alpha as well, so the current alpha is kept and put back.
  const float a = sr->color.a;
  Color blended = Lerp(colorStart, colorEnd, i);
  blended.a = a;
  sr->color = blended;
  if (i >= 1) {
    i = 0;
    // Starting from the colour now shown avoids a jump between blends.
    colorStart = sr->color;
    const float r = Random::Float(0, 1), g = Random::Float(0, 1), b = Random::Float(0, 1);
    colorEnd = {r, g, b, 1};
  }
}
