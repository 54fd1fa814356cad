#pragma once
// Rotate: turns its object at a constant angular speed about its own axes, on game time
// (it stands still at time scale 0). A menu decoration that spins.

#include "platform/behaviour.h"
#include "platform/math.h"

class Rotate : public Behaviour {
 public:
  Vec3 speed;  // degrees per second about the object's own x, y and z axes

 protected:
  void Update() override;
};
