#pragma once
// MenuTutorial: the menu's tutorial pages, shown once.

#include "platform/behaviour.h"
#include "util/saved_progress.h"

class MenuTutorial : public Behaviour {
 public:
  static bool MenuTutorialDone() { return SavedProgress::MenuTutorialDone(); }
  static void SetMenuTutorialDone(bool done) { SavedProgress::SetMenuTutorialDone(done); }
};
