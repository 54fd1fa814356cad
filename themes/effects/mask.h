#pragma once
// Mask: the effect that adds one extra object behind the play field, once per run.

#include "platform/behaviour.h"

class Mask : public Behaviour {
 public:
  // True once the extra object exists in this run of the play scene.
  static inline bool backgroundSpawned = false;
};
