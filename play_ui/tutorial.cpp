#include "play_ui/tutorial.h"

#include "gameplay/game.h"
#include "platform/ui/label.h"
#include "platform/object.h"
#include "platform/time.h"
#include "platform/weak.h"
#include "play_ui/game_ui.h"
#include "util/functions.h"
#include "util/trace.h"

void Tutorial::Start() {
  // Set exactly when the wave loop showed this panel for a tutorial run; a panel first shown
  // for the boss message of another run schedules nothing.
  const bool tutorialRun = doTutorial;
  doTutorial = false;
  // Scheduled on the wave loop: the panel hides itself next, and a hidden object's
  // routines stop.
  if (game && tutorialRun) {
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

bool Tutorial::Leaving() const { return game && game->gameUI && game->gameUI->SceneLeaving(); }

void Tutorial::StartTutorial() { object().SetActive(true); }

void Tutorial::ShowMenu() {
  if (!enabled() || current_ >= TimedCount()) return;
  Show(current_);
}

void Tutorial::ShowBossMessage() {
  if (!enabled() || msgs.empty()) return;
  Show(static_cast<int>(msgs.size()) - 1);
}

void Tutorial::Show(int message) {
  if (Leaving()) return;
  timer_ = 0;
  shown_ = message;
  if (text) text->text = msgs[static_cast<size_t>(message)];
  showing_ = true;
  object().SetActive(true);
  if (Trace::On()) Trace::Event("tutorial").Int("message", message);
  SetTimeScale(0);
}

void Tutorial::Next() {
  if (!showing_ || timer_ < kMinimumShownSeconds) return;
  SetTimeScale(1);
  showing_ = false;
  object().SetActive(false);
  if (shown_ == TimedCount()) bossShown_ = true;
  else ++current_;
  if (current_ >= TimedCount() && bossShown_) SetEnabled(false);
}

void Tutorial::SetTimeScale(float scale) { GameUI::SetTimeScale(scale); }
