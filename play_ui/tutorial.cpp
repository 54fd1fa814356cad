#include "play_ui/tutorial.h"

#include "gameplay/game.h"
#include "platform/ui/label.h"
#include "platform/object.h"
#include "platform/time.h"
#include "platform/weak.h"
#include "util/functions.h"
#include "util/trace.h"

void Tutorial::Start() {
  doTutorial = false;
  // Scheduled on the wave loop: the panel hides itself next, and a hidden object's
  // routines stop.
  if (game) {
    Weak<Tutorial> self(this);
    Functions::Delay(game, [self] { if (self) self->ShowMenu(); }, kFirstMessageSeconds);
    Functions::Delay(game, [self] { if (self) self->ShowMenu(); }, kSecondMessageSeconds);
  }
  // A message shown before this start (a first wave that is a boss wave) stays up, so its
  // control can still let the game go on.
  if (!showing_) object().SetActive(false);
}

void Tutorial::Update() {
  if (showing_) timer_ += Time::UnscaledDeltaTime();
}

void Tutorial::ShowMenu() {
  if (!enabled() || current_ >= static_cast<int>(msgs.size())) return;
  timer_ = 0;
  if (text) text->text = msgs[static_cast<size_t>(current_)];
  showing_ = true;
  object().SetActive(true);
  if (Trace::On()) Trace::Event("tutorial").Int("message", current_);
  SetTimeScale(0);
}

void Tutorial::Next() {
  if (!showing_ || timer_ < kMinimumShownSeconds) return;
  SetTimeScale(1);
  showing_ = false;
  object().SetActive(false);
  ++current_;
  if (current_ >= static_cast<int>(msgs.size())) SetEnabled(false);
}

void Tutorial::SetTimeScale(float scale) {
  Time::SetTimeScale(scale);
  if (Trace::On()) Trace::Event("time_scale").Float("value", scale);
}
