#pragma once
// Square: square enemies get a box collider fitted to their square sprite in place of
// the round one. The new collider is on from the start, so a square can be touched and
// bumped during its scale-in.

#include "gameplay/effect.h"

class Square : public Effect {
 public:
  Square() { SkipUpdates(); }

 protected:
  void Start() override;
};
