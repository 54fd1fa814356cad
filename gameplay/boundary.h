#pragma once
// Boundary: walls the play field in. It places four box colliders just outside the edges
// of the visible area, measured from the main camera, so drifting enemies stay on the
// screen whatever its shape. The walls go up when it starts and move with the view
// whenever the screen changes size (the real output size of the first frame, a resized
// window).

#include "platform/behaviour.h"

class BoxCollider2D;

class Boundary : public Behaviour {
 public:
  float boundarySize = 1;  // wall thickness, world units
  BoxCollider2D* left = nullptr;
  BoxCollider2D* right = nullptr;
  BoxCollider2D* top = nullptr;
  BoxCollider2D* bottom = nullptr;

 protected:
  void Start() override;
  void Update() override;

 private:
  void PlaceWalls();

  float halfScreenWidth_ = 0;   // centre to the middle of a side wall
  float halfScreenHeight_ = 0;  // centre to the middle of the top or bottom wall
  bool placed_ = false;
  unsigned placedScreenVersion_ = 0;
};
