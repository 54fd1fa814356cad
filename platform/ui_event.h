#pragma once
// An event that UI controls raise (a button's click): an Event without arguments.

#include "platform/event.h"

using UiEvent = Event<>;
