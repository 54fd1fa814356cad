#include "app/screen_controls.h"

#include <vector>

#include "platform/object.h"
#include "platform/scene.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_layout.h"

namespace screen_controls {

namespace {
// Probes down the middle of a control, from near its top to near its bottom.
constexpr int kProbes = 9;
}  // namespace

RectTransform* Find(Scene& scene, const std::string& name) {
  for (RectTransform* rect : scene.FindAll<RectTransform>(false)) {
    if (rect->object().name != name || !rect->laidOut() || !rect->object().ActiveInHierarchy()) continue;
    const Rect r = rect->ScreenRect();
    if (r.width <= 1 || r.height <= 1) continue;  // still growing in from scale 0
    return rect;
  }
  return nullptr;
}

std::optional<Vec2> ShownCentre(Scene& scene, const std::string& name) {
  const RectTransform* rect = Find(scene, name);
  if (!rect) return std::nullopt;
  const Rect r = rect->ScreenRect();
  return Vec2{r.x + r.width / 2, r.y + r.height / 2};
}

bool Lands(Scene& scene, Vec2 point, const Object& object) {
  const Object* hit = UiLayout::HitTest(scene, point);
  return hit && (hit == &object || hit->IsDescendantOf(&object));
}

std::optional<Vec2> ReachablePoint(Scene& scene, const RectTransform& control, float minShare) {
  const Rect r = control.ScreenRect();
  const float x = r.x + r.width / 2;
  std::vector<Vec2> landing;
  for (int i = 0; i < kProbes; ++i) {
    const Vec2 p{x, r.y + r.height * (static_cast<float>(i) + 0.5f) / kProbes};
    if (Lands(scene, p, control.object())) landing.push_back(p);
  }
  if (landing.empty() || static_cast<float>(landing.size()) < minShare * kProbes) return std::nullopt;
  return landing[landing.size() / 2];
}

std::optional<Vec2> ReachablePoint(Scene& scene, const std::string& name, float minShare) {
  const RectTransform* rect = Find(scene, name);
  if (!rect) return std::nullopt;
  return ReachablePoint(scene, *rect, minShare);
}

}  // namespace screen_controls
