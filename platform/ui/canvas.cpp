/*
 * Works out how many screen pixels one canvas unit takes and converts sizes and points by it.
 * While scale_ is above 0, the members use the stored scale, screen size and safe area; before
 * that they compute them from the current Screen. Awake and OnDestroy keep the scene's list of
 * canvases, which InDrawOrder filters and sorts for drawing.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/camera.h"
#include "platform/object.h"
#include "platform/screen.h"

float Canvas::ScaleFor(Vec2 screenPx, Vec2 reference, float match) {
  if (screenPx.x <= 0 || screenPx.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1;
  const float byWidth = std::log2(screenPx.x / reference.x);
  const float byHeight = std::log2(screenPx.y / reference.y);
  // Blending logarithms makes doubling and halving weigh the same. A 2160 x 1920 screen against
  // 1080 x 1920 at match 0.5 gives logs 1 and 0, so the scale is 2^0.5, about 1.41.
  return std::exp2(byWidth + (byHeight - byWidth) * Clamp01(match));
}

float Canvas::FitScaleFor(Rect safe, Vec2 reference) {
  if (safe.width <= 0 || safe.height <= 0 || reference.x <= 0 || reference.y <= 0) return 1;
  return std::min(safe.width / reference.x, safe.height / reference.y);
}

Rect Canvas::SafeAreaFor(Vec2 screenPx) {
  const Rect whole{0, 0, screenPx.x, screenPx.y};
  const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
  if (w <= 0 || h <= 0 || screenPx.x <= 0 || screenPx.y <= 0) return whole;
  Rect area = Screen::SafeArea();
  // A safe area of 1080 x 1800 at y 60 on a 1080 x 1920 Screen becomes 540 x 900 at y 30 for an
  // output of 540 x 960.
  const float sx = screenPx.x / w, sy = screenPx.y / h;
  area = {area.x * sx, area.y * sy, area.width * sx, area.height * sy};
  const float x0 = std::max(area.x, 0.0f), y0 = std::max(area.y, 0.0f);
  const float x1 = std::min(area.x + area.width, screenPx.x), y1 = std::min(area.y + area.height, screenPx.y);
  // Less than one pixel in either direction counts as nothing left, which keeps FitScaleFor from
  // returning a scale near zero.
  if (x1 - x0 < 1 || y1 - y0 < 1) return whole;
  return {x0, y0, x1 - x0, y1 - y0};
}

float Canvas::ScaleFor(Vec2 screenPx) const {
  if (!fitSafeArea) return ScaleFor(screenPx, referenceResolution, matchWidthOrHeight);
  return FitScaleFor(SafeAreaFor(screenPx), referenceResolution);
}

Rect Canvas::SafeRect() const {
  // Screen size, safe area and scale switch on the same test: a stored scale applied to a newer
  // Screen size would give a wrong rect after a resize.
  const Vec2 screen = scale_ > 0 ? screenPx_ : Vec2{static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
  const Rect px = scale_ > 0 ? safePx_ : SafeAreaFor(screen);
  const float s = scaleFactor();
  return {px.x / s, px.y / s, px.width / s, px.height / s};
}

float Canvas::scaleFactor() const {
  if (scale_ > 0) return scale_;
  return ScaleFor({static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())});
}

Vec2 Canvas::size() const {
  Vec2 screen = scale_ > 0 ? screenPx_ : Vec2{static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
  const float s = scaleFactor();
  return {screen.x / s, screen.y / s};
}

Vec2 Canvas::ScreenToCanvas(Vec2 screenPx) const {
  const float s = scaleFactor();
  return {screenPx.x / s, screenPx.y / s};
}

Vec2 Canvas::CanvasToScreen(Vec2 units) const { return units * scaleFactor(); }

Vec2 Canvas::WorldToCanvas(const Camera& camera, Vec3 world) const {
  const Vec3 screen = camera.WorldToScreenPoint(world);
  return ScreenToCanvas({screen.x, screen.y});
}

void Canvas::Awake() {
  auto& list = scene().Service<UiCanvases>().canvases_;
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void Canvas::OnDestroy() {
  // The list holds plain pointers, so a canvas has to leave it before its memory goes.
  if (auto* service = scene().FindService<UiCanvases>()) std::erase(service->canvases_, this);
}

std::vector<Canvas*> UiCanvases::InDrawOrder() const {
  std::vector<Canvas*> shown;
  for (Canvas* c : canvases_)
    if (c->IsActiveAndEnabled() && !c->IsBeingDestroyed()) shown.push_back(c);
  // A stable sort preserves the list's order among equals: sorting orders 1, 0, 1 draw as second,
  // first, third.
  std::stable_sort(shown.begin(), shown.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return shown;
}
