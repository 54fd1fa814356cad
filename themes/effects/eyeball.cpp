/*
 * Two sources set the iris's height: a blink routine that Update starts on a timer, and the finger
 * through BeingHeld. The eyeAnim handle tells whether a blink is running.
 */
#include "themes/effects/eyeball.h"

#include "platform/random.h"
#include "platform/rigidbody2d.h"
#include "platform/time.h"
#include "themes/effects/effect_parts.h"

void Eyeball::Start() {
  if (Object* decoration = effect_parts::Child(object(), 0))
    iris = Weak<Object>(effect_parts::Child(*decoration, 0));
  if (auto* rb = object().GetBehaviour<Rigidbody2D>()) rb->SetVelocity({0, 0});
  // A random start keeps enemies that appear together from blinking in step.
  timer = static_cast<float>(Random::Int(0, 5));
}

void Eyeball::Update() {
  timer += Time::DeltaTime();
  if (timer > kBlinkPeriod) {
    timer = 0;
    eyeAnim = StartRoutine(EyeAnimation());
  }
}

void Eyeball::SetIris(float y) { effect_parts::SetOpening(iris.Get(), y); }

Routine Eyeball::EyeAnimation() {
  const float size = kOpenSize;
  float t = 0;
  // At 5 per second the opening takes about 0.2 game seconds.
  do {
    co_await NextFrame{};
    SetIris(Lerp(0, size, t));
    t += 5 * Time::DeltaTime();
  } while (t < 1);
  co_await Seconds{Random::Float(0, 1) * 0.6f};
  t = 0;
  do {
    co_await NextFrame{};
    SetIris(Lerp(size, 0, t));
    t += 5 * Time::DeltaTime();
  } while (t < 1);
  // The loop ends without drawing t = 1, so the last step to fully shut is made here.
  SetIris(0);
  eyeAnim = {};
}

void Eyeball::BeingHeld(float value) {
  // A blink left running would overwrite the finger's opening on its next frame.
  if (eyeAnim) {
    StopRoutine(eyeAnim);
    eyeAnim = {};
  }
  SetIris(value);
}

void Eyeball::OnTouchEnded() { SetIris(0); }
void Eyeball::OnDeath(bool withParticles) { SetIris(withParticles ? 1.0f : 0.0f); }
