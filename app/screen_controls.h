#pragma once
// What the bot sees of the UI: named controls of the current scene and where a finger can
// press them. A control counts as shown when its object is shown and laid out at a usable
// size; it counts as reachable where a touch at that point would land on it (or on a
// part of it), so a control covered by a panel, or clipped out of a scrolling list, is
// not reachable. Free functions over the scene's latest layout; nothing is kept.

#include <optional>
#include <string>

#include "platform/math.h"

class Object;
class RectTransform;
class Scene;

namespace screen_controls {

// The shown control of that name, or none.
RectTransform* Find(Scene& scene, const std::string& name);
// The centre on screen of the shown control of that name.
std::optional<Vec2> ShownCentre(Scene& scene, const std::string& name);
// Whether a touch at point (screen pixels) lands on object or one of its parts.
bool Lands(Scene& scene, Vec2 point, const Object& object);
// A point where a touch lands on the control, taken from the middle of the part of it
// that can be touched, when at least minShare of its height can be; otherwise none.
std::optional<Vec2> ReachablePoint(Scene& scene, const RectTransform& control, float minShare = 0.5f);
std::optional<Vec2> ReachablePoint(Scene& scene, const std::string& name, float minShare = 0.5f);

}  // namespace screen_controls
