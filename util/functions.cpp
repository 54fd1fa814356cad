/*
 * Runs the timed effects as coroutines and forwards integer reads and writes to the current save
 * store. The public functions reject null arguments where they start a routine themselves, then
 * hand it to the caller's behaviour. Each tween holds its target weakly, advances a progress value
 * from 0 to 1 by frame time, and sets the exact end value after the loop.
 */
#include "util/functions.h"

#include "platform/behaviour.h"
#include "platform/label.h"
#include "platform/object.h"
#include "platform/saved_values.h"
#include "platform/sprite_renderer.h"
#include "platform/time.h"
#include "platform/weak.h"

namespace {

// The frame time of the tween's clock: game time, or unscaled time for a tween that must
// run while the game stands still.
float StepSeconds(bool realTime) { return realTime ? Time::UnscaledDeltaTime() : Time::DeltaTime(); }

// Progress grows by spd times the frame time: at spd 5 and 0.02 s frames it gains 0.1 a frame, so
// the tween takes about ten frames. spd must be positive, or t never reaches 1 and the callback
// never runs.
Routine ScaleRoutine(Weak<Object> obj, Vec3 a, Vec3 b, float spd, bool setActive, float delay,
                     Functions::Callback callback, bool realTime) {
  // Without a delay no wait is awaited at all, so the start scale is set before the first
  // suspension.
  if (delay != 0) {
    if (realTime) co_await RealSeconds{delay};
    else co_await Seconds{delay};
  }
  if (!obj) co_return;
  obj->SetLocalScale(a);
  obj->SetActive(true);
  float t = 0;
  co_await NextFrame{};
  for (;;) {
    // The object may be destroyed during any wait, so it is checked after each one; the routine
    // then ends without calling back.
    if (!obj) co_return;
    // The scale shown is the one for the progress before this frame's increment.
    obj->SetLocalScale(Lerp(a, b, t));
    t += spd * StepSeconds(realTime);
    if (t >= 1) break;
    co_await NextFrame{};
  }
  obj->SetLocalScale(b);
  obj->SetActive(setActive);
  if (callback) callback();
}

// Unlike the scale tween, this neither activates the object nor sets the start alpha before its
// first wait, so a delayed fade leaves the sprite as it was until then.
Routine FadeRoutine(Weak<SpriteRenderer> rend, float a, float b, float spd, bool setActive, float delay,
                    Functions::Callback callback) {
  co_await Seconds{delay};
  float t = 0;
  co_await NextFrame{};
  for (;;) {
    if (!rend) co_return;
    // Only alpha is replaced; red, green and blue are reread each frame, so a tint changed during
    // the fade survives.
    rend->color = Functions::ChangeAlpha(rend->color, Lerp(a, b, t));
    t += spd * Time::DeltaTime();
    if (t >= 1) break;
    co_await NextFrame{};
  }
  // No wait lies between the last check of rend and here, so it still exists.
  rend->color = Functions::ChangeAlpha(rend->color, b);
  rend->object().SetActive(setActive);
  if (callback) callback();
}

Routine NoCashRoutine(Weak<Label> text, Color rest) {
  constexpr float kRate = 5;  // per second: each phase lasts about 0.2 s
  const Vec3 one = Vec3::One(), big = Vec3::One() * 1.5f;
  float t = 0;
  co_await NextFrame{};
  for (;;) {
    if (!text) co_return;
    text->object().SetLocalScale(Lerp(one, big, t));
    text->color = Lerp(rest, Color::Red(), t);
    t += kRate * Time::DeltaTime();
    if (t >= 1) break;
    co_await NextFrame{};
  }
  // The second phase runs the same progress with the ends swapped, starting from the swollen red
  // state.
  t = 0;
  co_await NextFrame{};
  for (;;) {
    if (!text) co_return;
    text->object().SetLocalScale(Lerp(big, one, t));
    text->color = Lerp(Color::Red(), rest, t);
    t += kRate * Time::DeltaTime();
    if (t >= 1) break;
    co_await NextFrame{};
  }
  // The label ends exactly as it was, not a last step short of it.
  text->object().SetLocalScale(one);
  text->color = rest;
}

Routine DelayRoutine(Functions::Callback action, float delay) {
  co_await Seconds{delay};
  if (action) action();
}

}  // namespace

void Functions::ScaleObject(Behaviour* inst, Object* obj, Vec3 a, Vec3 b, float spd, bool setActive, float delay,
                            Callback callback) {
  if (!inst || !obj) return;
  inst->StartRoutine(ScaleRoutine(Weak<Object>(obj), a, b, spd, setActive, delay, std::move(callback), false));
}

void Functions::ScaleObjectRealTime(Behaviour* inst, Object* obj, Vec3 a, Vec3 b, float spd, bool setActive,
                                    float delay, Callback callback) {
  if (!inst || !obj) return;
  inst->StartRoutine(ScaleRoutine(Weak<Object>(obj), a, b, spd, setActive, delay, std::move(callback), true));
}

void Functions::FadeObject(Behaviour* inst, SpriteRenderer* rend, float a, float b, float spd, bool setActive,
                           float delay, Callback callback) {
  if (!inst || !rend) return;
  inst->StartRoutine(FadeRoutine(Weak<SpriteRenderer>(rend), a, b, spd, setActive, delay, std::move(callback)));
}

int32_t Functions::GetData(const std::string& key) { return SavedValues::Current().GetInt(key, 0); }

void Functions::SetData(const std::string& key, int32_t value) { SavedValues::Current().SetInt(key, value); }

// White is the assumed resting colour; a label of another colour needs the overload below.
Routine Functions::NoCashAnimation(Label* text) { return NoCashRoutine(Weak<Label>(text), Color::White()); }

Routine Functions::NoCashAnimation(Label* text, Color restColor) { return NoCashRoutine(Weak<Label>(text), restColor); }

void Functions::Delay(Behaviour* inst, Callback action, float delay) {
  if (!inst) return;
  inst->StartRoutine(DelayRoutine(std::move(action), delay));
}
