#pragma once
// SceneAnimation: the cover that every change of scene goes through, one per scene on its
// cover object. When its scene starts, the cover shrinks from its covering size to nothing;
// to leave, it grows from nothing to 20 times its unit size and then the next scene loads.
//
// A change of scene, once begun, always finishes: both tweens run on unscaled time, so no
// pause or message stops them half way, and while the cover grows it takes every touch, so
// nothing under it can be pressed. The next scene starts with game time running: a panel
// that stopped it belonged to the scene that is left.

#include "platform/behaviour.h"

class SceneAnimation : public Behaviour {
 public:
  // Covers the screen, then loads the scene of that index (0 is the menu). Returns at
  // once. With the cover hidden the load is requested at once, without animation.
  void LoadScene(int scene);

  // The cover grows to take this scene away.
  bool leaving() const { return leaving_; }
  // The cover is on the move: shrinking away at the start, or leaving.
  bool Running() const;

 protected:
  void Start() override;

 private:
  static constexpr float kCoveredScale = 20;
  static void Load(int scene);

  float speed_ = 2;  // progress per second of both tweens: half a second each
  bool leaving_ = false;
};
