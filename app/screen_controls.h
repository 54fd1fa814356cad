#pragma once
// What the bot sees of the UI: named controls of the current scene and where a finger can
// press them. A control counts as shown when its object is shown and laid out at a usable
// size; it counts as reachable where a touch at that point would land on it (or on a
// part of it), so a control covered by a panel, or clipped out of a scrolling list, is
// not reachable. Free functions over the scene's latest layout; nothing is kept. The two
// that only look are inline, so that what includes the bot alone has all it needs.

#include <optional>
#include <string>

#include "platform/math.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/ui/rect_transform.h"

namespace screen_controls {

// The shown control of that name, or none.
inline RectTransform* Find(Scene& scene, const std::string& name) {
  return scene.FindFirst<RectTransform>(
      [&name](const RectTransform& rect) {
        if (rect.object().name != name || !rect.laidOut()) return false;
        const Rect r = rect.ScreenRect();
        return r.width > 1 && r.height > 1;  // not still growing in from scale 0
      },
      false);
}

// The centre on screen of the shown control of that name.
inline std::optional<Vec2> ShownCentre(Scene& scene, const std::string& name) {
  const RectTransform* rect = Find(scene, name);
  if (!rect) return std::nullopt;
  const Rect r = rect->ScreenRect();
  return Vec2{r.x + r.width / 2, r.y + r.height / 2};
}
// Whether a touch at point (screen pixels) lands on object or one of its parts.
bool Lands(Scene& scene, Vec2 point, const Object& object);
// A point where a touch lands on the control, taken from the middle of the part of it
// that can be touched, when at least minShare of its height can be; otherwise none.
std::optional<Vec2> ReachablePoint(Scene& scene, const RectTransform& control, float minShare = 0.5f);
std::optional<Vec2> ReachablePoint(Scene& scene, const std::string& name, float minShare = 0.5f);

}  // namespace screen_controls
