/*
 * Replays a saved off state at start; each click then stores the new state before running onToggle
 * and swapping the looks.
 */
#include "util/toggle_button.h"

#include "platform/button.h"
#include "platform/object.h"
#include "platform/weak.h"

void ToggleButton::Init() {
  if (!savedData()) Toggle();
  button_ = object().GetBehaviour<Button>();
  if (!button_) return;
  Weak<ToggleButton> self(this);
  button_->onClick.AddListener([self] {
    if (self) self->Clicked();
  });
}

void ToggleButton::Clicked() {
  SetSavedData(SavedProgress::ReadInt(boolSaveStore, 1) != 1);
  Toggle();
}

void ToggleButton::Toggle() {
  onToggle.Invoke();
  if (object().ChildCount() < 2) return;
  object().GetChild(0)->SetActive(false);
  Object* other = object().GetChild(1);
  other->SetActive(true);
  // The shown look becomes child 0, so the next Toggle swaps back.
  other->SetAsFirstSibling();
}
