#pragma once
// The game's toolbox of static operations: scale tweens, alpha fades, delayed calls and
// the no-cash feedback, each a routine on a behaviour the caller names (so the caller
// decides how long it lives), plus small helpers for random picks, colours and saved data.
// All timing is game time, so at time scale 0 nothing advances; the one exception says so.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/random.h"
#include "platform/routine.h"

class Behaviour;
class Label;
class Object;
class SpriteRenderer;

class Functions {
 public:
  using Callback = std::function<void()>;

  // Tweens obj's local scale from a to b at spd progress per second, after delay seconds;
  // then shows or hides obj by setActive and calls callback. With delay 0, obj is at a
  // and shown when this returns.
  static void ScaleObject(Behaviour* inst, Object* obj, Vec3 a, Vec3 b, float spd, bool setActive, float delay,
                          Callback callback);
  // The same on unscaled time: it runs on while the game is paused (the scene cover).
  static void ScaleObjectRealTime(Behaviour* inst, Object* obj, Vec3 a, Vec3 b, float spd, bool setActive,
                                  float delay, Callback callback);
  // Fades rend's alpha from a to b at spd per second after delay seconds (always waiting
  // at least one frame); then shows or hides rend's object and calls callback.
  static void FadeObject(Behaviour* inst, SpriteRenderer* rend, float a, float b, float spd, bool setActive,
                         float delay, Callback callback);
  static Color ChangeAlpha(Color col, float a) { return {col.r, col.g, col.b, a}; }

  // One element at a random index; array must not be empty.
  template <class T>
  static const T& RandomlySelect(const std::vector<T>& array) {
    return array[static_cast<size_t>(Random::Int(0, static_cast<int>(array.size())))];
  }
  static bool RandBool() { return Random::Float(0.0f, 1.0f) >= 0.5f; }

  static int32_t GetData(const std::string& key);
  static void SetData(const std::string& key, int32_t value);

  // The feedback for a buy the player cannot afford: the label swells to 1.5 times while
  // turning red, then shrinks back while turning white. Returned unstarted.
  static Routine NoCashAnimation(Label* text);
  // The same feedback for a label of another colour: it reddens from restColor and comes
  // back to it, so a gold cash label is gold again afterwards.
  static Routine NoCashAnimation(Label* text, Color restColor);
  // Calls action after delay seconds of game time (at least one frame).
  static void Delay(Behaviour* inst, Callback action, float delay);
};
