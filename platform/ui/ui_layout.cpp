#include "platform/ui/ui_layout.h"

#include <algorithm>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/behaviour_cast.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/group_alpha.h"
#include "platform/ui/rect_transform.h"

namespace {

Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// What a behaviour's concrete type is to the layout, found once per type: comparing
// type_info pointers is one step where each failed dynamic_cast walks the class hierarchy.
struct UiKind {
  bool rect = false, graphic = false, group = false, clipper = false, controller = false;
};

const UiKind& KindOf(Behaviour& b) {
  static std::vector<std::pair<const std::type_info*, UiKind>> kinds;
  const std::type_info* type = &typeid(b);
  for (const auto& [t, kind] : kinds)
    if (t == type) return kind;
  UiKind kind;
  kind.rect = dynamic_cast<RectTransform*>(&b) != nullptr;
  kind.graphic = dynamic_cast<Graphic*>(&b) != nullptr;
  kind.group = dynamic_cast<GroupAlpha*>(&b) != nullptr;
  kind.clipper = dynamic_cast<UiClipper*>(&b) != nullptr;
  kind.controller = dynamic_cast<UiLayoutController*>(&b) != nullptr;
  kinds.emplace_back(type, kind);
  return kinds.back().second;
}

}  // namespace

struct UiLayout::Walker {
  Canvas& canvas;
  std::vector<UiHitTarget>& hits;
  DrawList* list;  // null: layout only
  float canvasScale;
  int outputHeightPx;
  // Per-object scratch, used as stacks down the walk and kept across frames.
  std::vector<Graphic*>& graphics;
  std::vector<UiLayoutController*>& controllers;

  void Walk(Object& o, const Rect& parentRect, const UiTransform& parentT, float alpha, const Rect& clip, bool blocks) {
    if (!o.ActiveInHierarchy() || o.IsBeingDestroyed()) return;
    RectTransform* rt = nullptr;
    GroupAlpha* group = nullptr;
    bool clips = false;
    const size_t graphicsStart = graphics.size(), controllersStart = controllers.size();
    for (const auto& owned : o.Behaviours()) {
      Behaviour* b = owned.get();
      if (b->IsBeingDestroyed()) continue;
      const UiKind kind = KindOf(*b);
      if (kind.rect) {
        if (!rt) rt = static_cast<RectTransform*>(b);
        continue;
      }
      if (kind.clipper) clips = true;  // a disabled scroll view still clips
      if (!b->enabled()) continue;
      if (kind.graphic) {
        graphics.push_back(static_cast<Graphic*>(b));
        continue;
      }
      if (kind.group) group = static_cast<GroupAlpha*>(b);
      if (kind.controller) controllers.push_back(BehaviourCast<UiLayoutController>(b));
    }

    Rect rect = parentRect;
    UiTransform t = parentT;
    if (rt) {
      for (size_t i = controllersStart; i < controllers.size(); ++i) controllers[i]->Prepare(*rt);
      rect = rt->PlaceIn(parentRect);
      const Vec2 pivot{rect.x + rt->pivot.x * rect.width, rect.y + rt->pivot.y * rect.height};
      const Vec3 s = o.localScale();
      // Scale about the pivot, then the parent's mapping.
      t.scale = {parentT.scale.x * s.x, parentT.scale.y * s.y};
      t.offset = {parentT.offset.x + parentT.scale.x * pivot.x * (1 - s.x), parentT.offset.y + parentT.scale.y * pivot.y * (1 - s.y)};
      rt->rect_ = rect;
      rt->toScreen_ = t;
      rt->laidOut_ = true;
      for (size_t i = controllersStart; i < controllers.size(); ++i) controllers[i]->ArrangeChildren(*rt);
    }
    if (group) {
      alpha *= Clamp01(group->alpha);
      blocks = blocks && group->blocksTouches;
    }
    const Rect screenRect = t.Apply(rect);
    UiDrawContext context{rect, t, canvasScale, alpha, outputHeightPx};
    for (size_t i = graphicsStart; i < graphics.size(); ++i) {
      Graphic* g = graphics[i];
      if (list) g->Emit(context, *list);
      if (g->raycastTarget && blocks) {
        const Rect hit = Intersect(screenRect, clip);
        if (hit.width > 0 && hit.height > 0) hits.push_back({&o, hit});
      }
    }
    graphics.resize(graphicsStart);
    controllers.resize(controllersStart);

    Rect childClip = clip;
    if (clips) {
      childClip = Intersect(screenRect, clip);
      if (list) {
        const float h = static_cast<float>(outputHeightPx);
        list->PushClip({childClip.x, h - (childClip.y + childClip.height), childClip.width, childClip.height});
      }
    }
    for (int i = 0; i < o.ChildCount(); ++i) Walk(*o.GetChild(i), rect, t, alpha, childClip, blocks);
    if (clips && list) list->PopClip();
  }
};

void UiLayout::Layout(Canvas& canvas, Vec2 screenPx) { LayoutCanvas(canvas, screenPx, nullptr, static_cast<int>(screenPx.y)); }

void UiLayout::LayoutScene(Scene& scene, Vec2 screenPx) {
  auto* canvases = scene.FindService<UiCanvases>();
  if (!canvases) return;
  for (Canvas* c : canvases->InDrawOrder()) Layout(*c, screenPx);
}

void UiLayout::Draw(Scene& scene, DrawList& list) {
  auto* canvases = scene.FindService<UiCanvases>();
  if (!canvases) return;
  const Vec2 screen{static_cast<float>(list.outputWidthPx), static_cast<float>(list.outputHeightPx)};
  for (Canvas* c : canvases->InDrawOrder()) LayoutCanvas(*c, screen, &list, list.outputHeightPx);
}

Object* UiLayout::HitTest(Scene& scene, Vec2 screenPx) {
  auto* canvases = scene.FindService<UiCanvases>();
  if (!canvases) return nullptr;
  const std::vector<Canvas*> order = canvases->InDrawOrder();
  for (auto c = order.rbegin(); c != order.rend(); ++c) {
    const auto& hits = (*c)->hits_;
    for (auto h = hits.rbegin(); h != hits.rend(); ++h)
      if (h->screenRect.Contains(screenPx)) return h->object;
  }
  return nullptr;
}

bool UiLayout::GroupsInteractable(const Object& object) {
  for (const Object* o = &object; o; o = o->parent())
    for (const auto& b : o->Behaviours())
      if (auto* g = BehaviourCast<const GroupAlpha>(b.get()); g && g->enabled() && !g->interactable) return false;
  return true;
}

void UiLayout::LayoutCanvas(Canvas& canvas, Vec2 screenPx, DrawList* list, int outputHeightPx) {
  const float scale = canvas.ScaleFor(screenPx);
  canvas.scale_ = scale;
  canvas.screenPx_ = screenPx;
  auto& hits = canvas.hits_;
  hits.clear();
  // Main thread only, like the whole UI: the scratch outlives the call to save allocations.
  static std::vector<Graphic*> graphics;
  static std::vector<UiLayoutController*> controllers;
  graphics.clear();
  controllers.clear();
  Walker walker{canvas, hits, list, scale, outputHeightPx, graphics, controllers};
  const Rect root{0, 0, screenPx.x / scale, screenPx.y / scale};
  const UiTransform t{{0, 0}, {scale, scale}};
  const Rect screen{0, 0, screenPx.x, screenPx.y};
  Object& o = canvas.object();
  for (int i = 0; i < o.ChildCount(); ++i) walker.Walk(*o.GetChild(i), root, t, 1, screen, true);
}

DrawPass UiDrawPass() {
  return [](Scene& scene, DrawList& list) { UiLayout::Draw(scene, list); };
}
