#pragma once
// What a player sees of a scene's UI, for the explorer: the controls that are shown (and
// where to press them), which element is drawn topmost at a point, and whether a control
// is really there for a finger (shown, usable, drawn on top and the first to take a touch
// at its centre).

#include <string>
#include <vector>

#include "platform/button.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/group_alpha.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_layout.h"

namespace explore {

struct ShownControl {
  Button* button = nullptr;
  std::string name;
  Vec2 centre;
};

inline bool Inside(const Rect& r, Vec2 p) { return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height; }

inline bool OnScreen(Vec2 p) {
  return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(Screen::Width()) && p.y < static_cast<float>(Screen::Height());
}

// Every button on a shown object that has been laid out at a visible size with its centre
// on the screen, in creation order.
inline std::vector<ShownControl> ShownControls(Scene& scene) {
  std::vector<ShownControl> found;
  for (Button* button : scene.FindAll<Button>(false)) {
    const auto* rect = button->object().GetBehaviour<RectTransform>();
    if (!rect || !rect->laidOut()) continue;
    const Rect r = rect->ScreenRect();
    const Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
    if (r.width <= 1 || r.height <= 1 || !OnScreen(centre)) continue;
    found.push_back({button, button->object().name, centre});
  }
  return found;
}

// The object of the last graphic drawn at point (in tree order, the way the UI draws), or
// nullptr. Graphics fully faded by their colour or a group alpha draw nothing.
inline Object* TopmostDrawn(Scene& scene, Vec2 point) {
  Object* top = nullptr;
  struct Walk {
    Vec2 point;
    Object*& top;
    void Visit(Object& o, float alpha) {
      if (!o.ActiveInHierarchy()) return;
      if (const auto* group = o.GetBehaviour<GroupAlpha>()) alpha *= group->alpha;
      const auto* rect = o.GetBehaviour<RectTransform>();
      if (rect && rect->laidOut() && Inside(rect->ScreenRect(), point))
        for (const Graphic* g : o.GetBehaviours<Graphic>())
          if (g->enabled() && g->DrawnColor(alpha).a > 0.02f) top = &o;
      for (int i = 0; i < o.ChildCount(); ++i) Visit(*o.GetChild(i), alpha);
    }
  } walk{point, top};
  for (Canvas* canvas : scene.FindAll<Canvas>(false)) walk.Visit(canvas->object(), 1);
  return top;
}

inline bool WithinControl(const Object* hit, const Object& control) {
  return hit && (hit == &control || hit->IsDescendantOf(&control));
}

// Shown, usable, drawn on top at its centre and the one a touch there goes to.
inline bool Reachable(Scene& scene, const ShownControl& control) {
  if (!control.button->IsInteractable()) return false;
  const Object& o = control.button->object();
  return WithinControl(UiLayout::HitTest(scene, control.centre), o) && WithinControl(TopmostDrawn(scene, control.centre), o);
}

}  // namespace explore
