#pragma once
// ToggleButton: a button whose on/off state is saved under its own key.

#include <string>

#include "platform/behaviour.h"
#include "util/saved_progress.h"

class ToggleButton : public Behaviour {
 public:
  std::string boolSaveStore;  // the key, scene data

  // True (as built) unless the store holds something other than 1 under the key.
  bool savedData() const { return SavedProgress::ReadFlag(boolSaveStore, true); }
  void SetSavedData(bool on) const { SavedProgress::WriteFlag(boolSaveStore, on); }
};
