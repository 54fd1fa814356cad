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
  return std::exp2(byWidth + (byHeight - byWidth) * Clamp01(match));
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
  if (auto* service = scene().FindService<UiCanvases>()) std::erase(service->canvases_, this);
}

std::vector<Canvas*> UiCanvases::InDrawOrder() const {
  std::vector<Canvas*> shown;
  for (Canvas* c : canvases_)
    if (c->IsActiveAndEnabled() && !c->IsBeingDestroyed()) shown.push_back(c);
  std::stable_sort(shown.begin(), shown.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return shown;
}
