#pragma once
// Engine and backend access to the input of the coming frame: the frame loop and the
// backends fill it before the frame runs, the UI input phase takes touches out of it, and
// tests set it up. Game code reads it through Input (input.h) and never includes this.

#include "platform/input.h"

class InputBackend {
 public:
  static InputState& State() { return Input::state_; }
};
