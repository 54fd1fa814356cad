/*
 * Finds by sampled hit tests whether a touch would reach a control: ReachablePoint feeds points to
 * Lands and returns one that landed.
 */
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

bool Lands(Scene& scene, Vec2 point, const Object& object) {
  const Object* hit = UiLayout::HitTest(scene, point);
  return hit && (hit == &object || hit->IsDescendantOf(&object));
}

std::optional<Vec2> ReachablePoint(Scene& scene, const RectTransform& control, float minShare) {
  const Rect r = control.ScreenRect();
  const float x = r.x + r.width / 2;
  std::vector<Vec2> landing;
  for (int i = 0; i < kProbes; ++i) {
    // The half step centres each probe in its slice, so they run from about 5.6% to 94.4% of the
    // height.
    const Vec2 p{x, r.y + r.height * (static_cast<float>(i) + 0.5f) / kProbes};
    if (Lands(scene, p, control.object())) landing.push_back(p);
  }
  // At a share of 0.5 the threshold is 4.5, so five probes must land; the empty check matters when
  // minShare is 0.
  if (landing.empty() || static_cast<float>(landing.size()) < minShare * kProbes) return std::nullopt;
  // Picks a probe that landed, since an average could fall in a covered gap.
  return landing[landing.size() / 2];
}

std::optional<Vec2> ReachablePoint(Scene& scene, const std::string& name, float minShare) {
  const RectTransform* rect = Find(scene, name);
  if (!rect) return std::nullopt;
  return ReachablePoint(scene, *rect, minShare);
}

}  // namespace screen_controls
