/*
 * Fits four wall colliders around the main camera's view, once at the start and again from Update
 * whenever the screen's size version changes or while no camera has been found yet.
 */
#include "gameplay/boundary.h"

#include "platform/camera.h"
#include "platform/collider2d.h"
#include "platform/object.h"
#include "platform/screen.h"

namespace {
void PlaceWall(BoxCollider2D* wall, Vec3 position, Vec2 size) {
  if (!wall) return;
  wall->object().SetPosition(position);
  wall->SetSize(size);
}
}  // namespace

void Boundary::Start() { PlaceWalls(); }

void Boundary::Update() {
  if (!placed_ || placedScreenVersion_ != Screen::SizeVersion()) PlaceWalls();
}

void Boundary::PlaceWalls() {
  Camera* camera = Camera::Main();
  if (!camera) return;
  const float s = boundarySize, a = camera->Aspect(), h = camera->orthographicSize;
  // With thickness 1, aspect 0.5 and orthographic size 5, the side walls centre on 0.5 + 2.5 = 3
  // and span 2.5 to 3.5, starting at the view's edge.
  halfScreenWidth_ = s * 0.5f + a * h;
  halfScreenHeight_ = h + s * 0.5f;
  // Each wall's inner face lies on an edge of the view; top and bottom reach over the corners.
  PlaceWall(left, {-halfScreenWidth_, 0, 0}, {s, 2 * halfScreenHeight_});
  PlaceWall(right, {halfScreenWidth_, 0, 0}, {s, 2 * halfScreenHeight_});
  PlaceWall(top, {0, halfScreenHeight_, 0}, {2 * halfScreenWidth_, s});
  PlaceWall(bottom, {0, -halfScreenHeight_, 0}, {2 * halfScreenWidth_, s});
  placed_ = true;
  placedScreenVersion_ = Screen::SizeVersion();
}
