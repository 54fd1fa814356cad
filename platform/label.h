#pragma once
// Text labels live with the UI toolkit.
#include "platform/ui/label.h"
