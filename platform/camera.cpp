/*
 * Converts between world units and screen pixels for an orthographic view centred on the camera's
 * object. Both directions share PixelsPerUnit, which depends on viewport height alone, so a wider
 * screen shows more world at the same scale. Overloads without a viewport use the current screen
 * size.
 */
#include "platform/camera.h"

#include "platform/engine.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/screen.h"

Vec2 Camera::ScreenViewportPx() {
  return {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

float Camera::Aspect() const { return Aspect(ScreenViewportPx()); }

float Camera::Aspect(Vec2 viewportPx) const {
  return viewportPx.y > 0 ? viewportPx.x / viewportPx.y : 1.0f;
}

// Size 5 on a 1080 pixel high viewport gives 1080 / 10 = 108 pixels per unit. A size of zero or
// less gives 0.
float Camera::PixelsPerUnit(float viewportHeightPx) const {
  return orthographicSize > 0 ? viewportHeightPx / (2 * orthographicSize) : 0.0f;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const { return WorldToScreenPoint(world, ScreenViewportPx()); }

// At 108 pixels per unit on a 1920 wide viewport, a point 2 units right of the centre lands at x =
// 216 + 960 = 1176.
Vec3 Camera::WorldToScreenPoint(Vec3 world, Vec2 viewportPx) const {
  Vec3 centre = object().Position();
  float ppu = PixelsPerUnit(viewportPx.y);
  return {(world.x - centre.x) * ppu + viewportPx.x / 2, (world.y - centre.y) * ppu + viewportPx.y / 2,
          world.z - centre.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const { return ScreenToWorldPoint(screen, ScreenViewportPx()); }

Vec3 Camera::ScreenToWorldPoint(Vec3 screen, Vec2 viewportPx) const {
  Vec3 centre = object().Position();
  float ppu = PixelsPerUnit(viewportPx.y);
  // With no usable scale there is nothing to divide by, so every screen point maps to the camera's
  // position.
  if (ppu <= 0) return centre;
  return {(screen.x - viewportPx.x / 2) / ppu + centre.x, (screen.y - viewportPx.y / 2) / ppu + centre.y,
          screen.z + centre.z};
}

Camera* Camera::Main() {
  if (!Engine::HasCurrent() || !Engine::Current().HasScene()) return nullptr;
  return Main(Engine::Current().scene());
}

Camera* Camera::Main(const Scene& scene) {
  return scene.FindFirst<Camera>([](const Camera& camera) { return camera.enabled(); }, false);
}
