#pragma once
// MenuTutorial: the menu's tutorial pages, shown once. The start menu shows the tutorial's
// object on the first menu load after the in-play tutorial; its pages then follow one
// another, each advanced by Next, and none can be left in its first 0.6 s of game time.

#include <vector>

#include "platform/behaviour.h"
#include "util/saved_progress.h"

class Object;
class StartUI;

class MenuTutorial : public Behaviour {
 public:
  static constexpr float kMinimumShownSeconds = 0.6f;
  static constexpr float kPageGrowSpeed = 4;  // a page grows in over a quarter of a second

  static bool MenuTutorialDone() { return SavedProgress::MenuTutorialDone(); }
  static void SetMenuTutorialDone(bool done) { SavedProgress::SetMenuTutorialDone(done); }

  std::vector<Object*> menus;  // the pages, in order; at least one
  StartUI* startUI = nullptr;  // the menu's start menu

  // Ends the page shown once it has been up for 0.6 s of game time and shows the next; after
  // the last page the tutorial hides and this behaviour is disabled.
  void Next();

  int current() const { return current_; }
  float timer() const { return timer_; }

 protected:
  void Start() override;
  void Update() override;

 private:
  void ShowMenu();

  int current_ = 0;
  float timer_ = 0;
};
