#pragma once
// SceneAnimation: the cover that every change of scene goes through. When its scene
// starts, the cover shrinks from its covering size to nothing; to leave, it grows from
// nothing to 20 times its unit size and then the next scene loads. Both tweens run on game
// time, so a paused game changes no scene until it is resumed.

#include "platform/behaviour.h"

class SceneAnimation : public Behaviour {
 public:
  // Covers the screen, then loads the scene of that index (0 is the menu). Returns at
  // once. With the cover hidden the load is requested at once, without animation.
  void LoadScene(int scene);

 protected:
  void Start() override;

 private:
  static constexpr float kCoveredScale = 20;
  float speed_ = 2;  // progress per second of both tweens: half a second each
};
