#pragma once
// Tutorial: the in-play tutorial's messages, and whether it should run and has been watched.

#include "platform/behaviour.h"
#include "util/saved_progress.h"

class Tutorial : public Behaviour {
 public:
  // Set by the menu when the next play scene should show the tutorial; process-wide.
  static inline bool doTutorial = false;

  static bool TutorialWatched() { return SavedProgress::TutorialWatched(); }
  static void SetTutorialWatched(bool watched) { SavedProgress::SetTutorialWatched(watched); }
};
