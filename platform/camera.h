#pragma once
// An orthographic 2D camera on a scene object, centred on the object's world position.
// It shows orthographicSize world units above and below its centre; the viewport is the
// whole screen (Screen::Width x Screen::Height pixels). Screen points are in pixels from
// the lower-left corner. Owned by its object; the renderer uses Camera::Main().

#include "platform/behaviour.h"
#include "platform/math.h"

class Scene;

class Camera : public Behaviour {
 public:
  Camera() { SkipUpdates(); }

  float orthographicSize = 5;                          // half the visible height, world units
  Color backgroundColor{0.06f, 0.07f, 0.12f, 1.0f};   // what the frame is cleared to

  // Viewport width / height in pixels.
  float Aspect() const;
  float Aspect(Vec2 viewportPx) const;
  // World point to pixels from the viewport's lower-left corner; z is the point's
  // distance in front of the camera along z (world z minus the camera's z).
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 WorldToScreenPoint(Vec3 world, Vec2 viewportPx) const;
  // The inverse: pixels from the lower-left corner (z as above) to a world point.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 ScreenToWorldPoint(Vec3 screen, Vec2 viewportPx) const;
  // Screen pixels per world unit on a viewport of that height.
  float PixelsPerUnit(float viewportHeightPx) const;

  // The first enabled camera on a shown object of the current scene, or nullptr.
  static Camera* Main();
  static Camera* Main(const Scene& scene);

  // The viewport the game-facing overloads use: Screen::Width x Screen::Height.
  static Vec2 ScreenViewportPx();
};
