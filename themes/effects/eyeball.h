#pragma once
// Eyeball: one big eye. The iris (child 0 of the decoration) opens with the finger's
// progress and shuts on release; on its own the eye blinks, about every five seconds of
// game time. The enemy starts at rest.

#include "platform/object.h"
#include "platform/routine.h"
#include "platform/weak.h"
#include "gameplay/effect.h"

class Eyeball : public Effect {
 public:
  static constexpr float kBlinkPeriod = 5;  // game seconds between blinks
  static constexpr float kOpenSize = 0.8f;  // the iris's height in a blink

  Weak<Object> iris;  // child 0 of the decoration

  void BeingHeld(float value) override;
  void OnTouchEnded() override;
  void OnDeath(bool withParticles) override;

  bool Blinking() const { return static_cast<bool>(eyeAnim); }
  float timerSeconds() const { return timer; }

 protected:
  void Start() override;
  void Update() override;

 private:
  Routine EyeAnimation();
  void SetIris(float y);

  RoutineHandle eyeAnim;
  float timer = 0;
};
