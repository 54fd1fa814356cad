#pragma once
// ToggleButton: a button with two looks that switches one on/off setting and keeps it in
// the saved-value store under its own key. The toggle's object has two children, the two
// looks: child 0 is shown, child 1 hidden, and as built the first one is the on look. The
// setting is whatever onToggle changes; it is never read back from the store, only
// replayed: once at Init for a saved off state, and once per click. Both scenes use it:
// the menu's settings and the pause panel's sound switch.

#include <string>

#include "platform/behaviour.h"
#include "platform/ui_event.h"
#include "util/saved_progress.h"

class Button;

class ToggleButton : public Behaviour {
 public:
  std::string boolSaveStore;  // the key, scene data
  UiEvent onToggle;           // run on every switch

  // Once per scene load: matches look and setting to the saved state and listens to the
  // button on the same object.
  void Init();

  // True (as built) unless the store holds something other than 1 under the key.
  bool savedData() const { return SavedProgress::ReadFlag(boolSaveStore, true); }
  void SetSavedData(bool on) const { SavedProgress::WriteFlag(boolSaveStore, on); }

 private:
  void Toggle();
  void Clicked();

  Button* button_ = nullptr;
};
