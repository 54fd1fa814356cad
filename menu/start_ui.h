#pragma once
// StartUI: the start menu, and the erasing of all progress.

#include "platform/behaviour.h"
#include "util/saved_progress.h"

class StartUI : public Behaviour {
 public:
  // True once the menu scene has been shown in this process.
  static inline bool started = false;

  // Deletes every saved key; process-wide values keep theirs.
  static void ResetGameData() { SavedProgress::DeleteAll(); }
};
