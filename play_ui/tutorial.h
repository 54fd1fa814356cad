#pragma once
// Tutorial: the in-play tutorial. A panel over the play field shows a few messages: the
// timed ones (all but the last) shortly after the start of a tutorial run, and the last
// one, the boss message, at the first boss wave the player ever meets, in whatever run
// that is. While a message is up game time stands still; the panel's control dismisses
// it, but only after it has been up for half a second of real time. The wave loop drives
// it through its TutorialView.

#include <string>
#include <vector>

#include "gameplay/tutorial_view.h"
#include "platform/behaviour.h"
#include "util/saved_progress.h"

class Game;
class Label;

// doTutorial, the menu's request for a tutorial run, is TutorialView's.
class Tutorial : public Behaviour, public TutorialView {
 public:
  static bool TutorialWatched() { return SavedProgress::TutorialWatched(); }
  static void SetTutorialWatched(bool watched) { SavedProgress::SetTutorialWatched(watched); }

  std::vector<std::string> msgs;  // the timed messages in the order shown, then the boss message
  Label* text = nullptr;          // receives the message shown
  Game* game = nullptr;           // the timed messages are scheduled on it

  // Shows the next timed message and stops game time; nothing once they have all been
  // shown, or while the scene is being left.
  void ShowMenu();
  // Shows the panel; it schedules the timed messages when it starts in a tutorial run.
  void StartTutorial() override;
  // Shows the boss message and stops game time; nothing while the scene is being left.
  void ShowBossMessage() override;
  // Dismisses the message shown, once it has been up for half a second of real time.
  void Next();

  // The number of timed messages dismissed so far.
  int current() const { return current_; }
  // The index in msgs of the message up, or -1.
  int shownMessage() const { return showing_ ? shown_ : -1; }
  float timer() const { return timer_; }
  bool showing() const { return showing_; }

  static constexpr float kFirstMessageSeconds = 1;
  static constexpr float kSecondMessageSeconds = 5.5f;
  static constexpr float kMinimumShownSeconds = 0.5f;

 protected:
  void Start() override;
  void Update() override;

 private:
  void SetTimeScale(float scale);
  void Show(int message);
  int TimedCount() const { return static_cast<int>(msgs.size()) - 1; }
  // True once the cover has begun to take the scene away: no message may stop its time.
  bool Leaving() const;

  int current_ = 0;
  int shown_ = -1;
  float timer_ = 0;
  bool showing_ = false;
  bool bossShown_ = false;
};
