/*
 * Maps progress to an index into the theme's difficultySkins and puts that frame on the enemy's
 * renderer. FrameFor and ShowFrame agree that -1 means no frame.
 */
#include "themes/effects/knob.h"

#include <cmath>

#include "gameplay/enemy.h"
#include "platform/object.h"
#include "platform/rigidbody2d.h"
#include "platform/sprite_renderer.h"
#include "themes/theme.h"

namespace {
int FrameCount(const Enemy* enemy) {
  return enemy && enemy->theme ? static_cast<int>(enemy->theme->difficultySkins.size()) : 0;
}
}  // namespace

int Knob::FrameFor(float value, int frameCount) {
  if (frameCount <= 0) return -1;
  // With 5 frames a value of 0.6 gives floor(2.4) = 2; the last frame, 4, is reached only at a
  // value of 1.
  const int index = static_cast<int>(std::floor(static_cast<float>(frameCount - 1) * Clamp01(value)));
  return std::clamp(index, 0, frameCount - 1);
}

void Knob::ShowFrame(int index) {
  if (!enemy || !enemy->sr || index < 0 || index >= FrameCount(enemy)) return;
  // An empty slot in the list leaves the previous frame showing.
  if (const SpriteRef& frame = enemy->theme->difficultySkins[static_cast<size_t>(index)]) enemy->sr->sprite = frame;
}

void Knob::Start() {
  if (auto* rb = object().GetBehaviour<Rigidbody2D>()) rb->SetVelocity({0, 0});
  ShowFrame(0);
}

void Knob::BeingHeld(float value) {
  ShowFrame(FrameFor(value, FrameCount(enemy)));
  // Written on each held call, so the dial shows the progress while the size stays at startSize.
  if (enemy) object().SetLocalScale(Vec3::One() * enemy->startSize);
}

void Knob::OnTouchEnded() { ShowFrame(0); }
void Knob::OnDeath(bool withParticles) { ShowFrame(withParticles ? FrameCount(enemy) - 1 : 0); }
