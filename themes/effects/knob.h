#pragma once
// Knob: the theme's difficultySkins are the frames of a dial. The finger's progress turns
// the dial frame by frame while the enemy keeps its spawn size; a release turns it back to
// the first frame and a pop to the last. The enemy starts at rest. With no frames the
// sprite is left alone.

#include "gameplay/effect.h"

class Knob : public Effect {
 public:
  Knob() { SkipUpdates(); }

  void BeingHeld(float value) override;
  void OnTouchEnded() override;
  void OnDeath(bool withParticles) override;

  // The frame shown at progress value among frameCount frames: floor((n - 1) * value).
  static int FrameFor(float value, int frameCount);

 protected:
  void Start() override;

 private:
  void ShowFrame(int index);
};
