#pragma once
// ScreenFlash: a short light flash over the play field (a boss popping). The scene builds
// the flash, a full-screen image under a group alpha that takes no touches, as a child of
// this behaviour's object; Flash shows it at a peak alpha that fades to nothing over game
// time. Owned by the play scene's HUD.

#include "platform/behaviour.h"

class GroupAlpha;
class Object;

class ScreenFlash : public Behaviour {
 public:
  Object* flash = nullptr;  // hidden at rest
  GroupAlpha* group = nullptr;

  // Shows the flash at peakAlpha, fading out over seconds (a new flash restarts it).
  void Flash(float peakAlpha, float seconds);

  float CurrentAlpha() const;

 protected:
  void Update() override;

 private:
  float peak_ = 0;
  float seconds_ = 0;
  float left_ = 0;
};
