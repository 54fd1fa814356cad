/*
 * Lights the flash at once and lets its alpha fall in a straight line, hiding the object when no
 * time is left.
 */
#include "play_ui/screen_flash.h"

#include "platform/object.h"
#include "platform/time.h"
#include "platform/ui/group_alpha.h"

void ScreenFlash::Flash(float peakAlpha, float seconds) {
  peak_ = peakAlpha;
  seconds_ = seconds > 0 ? seconds : 0;
  left_ = seconds_;
  if (group) group->alpha = CurrentAlpha();
  if (flash) flash->SetActive(left_ > 0);
}

// A peak of 0.8 over 0.5 s gives 0.4 with 0.25 s left.
float ScreenFlash::CurrentAlpha() const { return seconds_ > 0 && left_ > 0 ? peak_ * left_ / seconds_ : 0; }

void ScreenFlash::Update() {
  if (left_ <= 0) return;
  left_ -= Time::DeltaTime();
  if (group) group->alpha = CurrentAlpha();
  if (flash && left_ <= 0) flash->SetActive(false);
}
