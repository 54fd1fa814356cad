#pragma once
// Tutorial: the in-play tutorial. A panel over the play field shows a few messages during a
// player's first run: two timed ones shortly after the start and one at the first boss
// wave. While a message is up game time stands still; the panel's control dismisses it,
// but only after it has been up for half a second of real time.

#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "util/saved_progress.h"

class Game;
class Label;

class Tutorial : public Behaviour {
 public:
  // Set by the menu when the next play scene should show the tutorial; process-wide.
  static inline bool doTutorial = false;

  static bool TutorialWatched() { return SavedProgress::TutorialWatched(); }
  static void SetTutorialWatched(bool watched) { SavedProgress::SetTutorialWatched(watched); }

  std::vector<std::string> msgs;  // the messages, in the order shown
  Label* text = nullptr;          // receives the message shown
  Game* game = nullptr;           // the timed messages are scheduled on it

  // Shows the next message and stops game time; nothing once the tutorial has finished.
  void ShowMenu();
  // Dismisses the message shown, once it has been up for half a second of real time.
  void Next();

  int current() const { return current_; }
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

  int current_ = 0;
  float timer_ = 0;
  bool showing_ = false;
};
