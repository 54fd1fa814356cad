#pragma once
// Boundary: walls the play field in. When it starts it places four box colliders just
// outside the edges of the visible area, measured from the main camera, so drifting
// enemies stay on the screen whatever its shape. The walls are placed once.

#include "platform/behaviour.h"

class BoxCollider2D;

class Boundary : public Behaviour {
 public:
  Boundary() { SkipUpdates(); }

  float boundarySize = 1;  // wall thickness, world units
  BoxCollider2D* left = nullptr;
  BoxCollider2D* right = nullptr;
  BoxCollider2D* top = nullptr;
  BoxCollider2D* bottom = nullptr;

 protected:
  void Start() override;

 private:
  float halfScreenWidth_ = 0;   // centre to the middle of a side wall
  float halfScreenHeight_ = 0;  // centre to the middle of the top or bottom wall
};
