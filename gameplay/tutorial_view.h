#pragma once
// TutorialView: the in-play tutorial as the wave loop drives it. The model owns the
// contract and the flag that asks for a tutorial run; play_ui's Tutorial implements it.
// The scene sets Game::tutorial to the panel it builds.

class TutorialView {
 public:
  // Set by the menu when the next play scene should show the tutorial; process-wide.
  static inline bool doTutorial = false;

  virtual ~TutorialView() = default;

  // Shows the tutorial's panel: a tutorial run begins.
  virtual void StartTutorial() = 0;
  // Shows the boss message and stops game time.
  virtual void ShowBossMessage() = 0;
};
