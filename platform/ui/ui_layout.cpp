/*
 * Flattens each canvas's tree into a parent-first plan, then places, draws and records hits in a
 * single loop over it. Layout and Draw share that loop, and a null draw list means layout without
 * drawing. Its results stay on the RectTransforms and in the canvas's hit list, which HitTest
 * reads without laying anything out, so a layout has to run first. GroupsInteractable needs
 * neither, as it walks the live objects. The scratch vectors and the type table are shared by all
 * canvases.
 */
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

// Rects that don't overlap give a zero size, never a negative one: spans 0 to 10 and 20 to 30 give
// x 20 and width 0. The hit recording relies on this to drop clipped-out targets.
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

// The result refers into a growing vector, so it holds only until a call meets a new type;
// Planner::Add copies it.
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

// Makes a canvas's plan: the walk that finds what each shown object under it carries.
struct UiLayout::Planner {
  UiLayoutPlan& plan;

  // Walks depth first, so a subtree fills one unbroken run of nodes from its own index up to end.
  // A parent with two leaf children gets index 0 and end 3, and the children get indices 1 and 2
  // with ends 2 and 3. An object skipped here takes its whole subtree with it.
  void Add(Object& o, uint32_t parent) {
    if (!o.ActiveInHierarchy() || o.IsBeingDestroyed()) return;
    const auto index = static_cast<uint32_t>(plan.nodes.size());
    UiLayoutPlan::Node node;
    node.object = &o;
    node.parent = parent;
    node.graphicsBegin = static_cast<uint32_t>(plan.graphics.size());
    node.controllersBegin = static_cast<uint32_t>(plan.controllers.size());
    for (const auto& owned : o.Behaviours()) {
      Behaviour* b = owned.get();
      if (b->IsBeingDestroyed()) continue;
      const UiKind kind = KindOf(*b);
      if (kind.rect) {
        // The first RectTransform counts, even a disabled one, whereas below the last enabled
        // GroupAlpha wins.
        if (!node.rect) node.rect = static_cast<RectTransform*>(b);
        continue;
      }
      if (kind.clipper) node.clips = true;  // a disabled scroll view still clips
      if (!b->enabled()) continue;
      if (kind.graphic) {
        plan.graphics.push_back(static_cast<Graphic*>(b));
        continue;
      }
      if (kind.group) node.group = static_cast<GroupAlpha*>(b);
      if (kind.controller) plan.controllers.push_back(BehaviourCast<UiLayoutController>(b));
    }
    // The ranges are closed before the children are walked, because the children append to the
    // same arrays.
    node.graphicsEnd = static_cast<uint32_t>(plan.graphics.size());
    node.controllersEnd = static_cast<uint32_t>(plan.controllers.size());
    plan.nodes.push_back(node);
    for (int i = 0; i < o.ChildCount(); ++i) Add(*o.GetChild(i), index);
    // Reached by index because the recursion may have reallocated nodes; the local node is only a
    // copy.
    plan.nodes[index].end = static_cast<uint32_t>(plan.nodes.size());
  }
};

namespace {

// What a node hands down to its children.
struct Placed {
  Rect rect;       // its rect, or its parent's when it has no RectTransform
  UiTransform t;   // its space to screen pixels
  float alpha;     // group alpha multiplied down to it
  Rect clip;       // the clip its children are drawn and hit in
  bool blocks;     // whether its subtree's raycast targets take touches
};

}  // namespace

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

// One enabled group that is not interactable, on the object or any ancestor, is enough to refuse;
// a group further down can't lift that.
bool UiLayout::GroupsInteractable(const Object& object) {
  for (const Object* o = &object; o; o = o->parent())
    for (const auto& b : o->Behaviours())
      if (auto* g = BehaviourCast<const GroupAlpha>(b.get()); g && g->enabled() && !g->interactable) return false;
  return true;
}

// The plan has already filtered on active and enabled state, so it stays right only if TreeVersion
// moves when either changes. The canvas's own object gets no node; only its descendants do.
const UiLayoutPlan& UiLayout::PlanOf(Canvas& canvas) {
  UiLayoutPlan& plan = canvas.plan_;
  const uint64_t version = canvas.object().TreeVersion();
  if (plan.version == version) return plan;
  plan.nodes.clear();
  plan.graphics.clear();
  plan.controllers.clear();
  Planner planner{plan};
  Object& o = canvas.object();
  for (int i = 0; i < o.ChildCount(); ++i) planner.Add(*o.GetChild(i), UiLayoutPlan::kCanvas);
  plan.version = version;
  return plan;
}

void UiLayout::LayoutCanvas(Canvas& canvas, Vec2 screenPx, DrawList* list, int outputHeightPx) {
  const float scale = canvas.ScaleFor(screenPx);
  canvas.scale_ = scale;
  canvas.screenPx_ = screenPx;
  canvas.safePx_ = Canvas::SafeAreaFor(screenPx);
  auto& hits = canvas.hits_;
  hits.clear();
  const UiLayoutPlan& plan = PlanOf(canvas);
  // Main thread only, like the whole UI: the scratch outlives the call to save allocations.
  static std::vector<Placed> placed;
  static std::vector<uint32_t> openClips;  // nodes whose clip is pushed, innermost last
  // Entries may hold values from an earlier call, but each is written before a child reads it.
  // Prepare, ArrangeChildren and Emit must not start another layout, which would overwrite this
  // scratch.
  placed.resize(plan.nodes.size());
  openClips.clear();
  const Rect screen{0, 0, screenPx.x, screenPx.y};
  // The root rect is in canvas units: a 540 x 960 screen at scale 0.5 gives 1080 x 1920.
  const Placed root{{0, 0, screenPx.x / scale, screenPx.y / scale}, {{0, 0}, {scale, scale}}, 1, screen, true};
  const float h = static_cast<float>(outputHeightPx);

  // Parents come before their children, so one pass in plan order places every rect from
  // its parent's, exactly as a walk down the tree would.
  for (uint32_t i = 0; i < plan.nodes.size(); ++i) {
    const UiLayoutPlan::Node& node = plan.nodes[i];
    // A clip closes at the first node past its subtree, and several nested ones may close at once.
    while (list && !openClips.empty() && plan.nodes[openClips.back()].end <= i) {
      list->PopClip();
      openClips.pop_back();
    }
    const Placed& parent = node.parent == UiLayoutPlan::kCanvas ? root : placed[node.parent];
    Placed self{parent.rect, parent.t, parent.alpha, parent.clip, parent.blocks};
    if (RectTransform* rt = node.rect) {
      // Prepare runs before the rect is placed, so it can still affect the placing.
      // ArrangeChildren runs once the rect is known but before the children, later in the plan,
      // are placed from theirs.
      for (uint32_t c = node.controllersBegin; c < node.controllersEnd; ++c) plan.controllers[c]->Prepare(*rt);
      self.rect = rt->PlaceIn(parent.rect);
      const Vec2 pivot{self.rect.x + rt->pivot.x * self.rect.width, self.rect.y + rt->pivot.y * self.rect.height};
      const Vec3 s = node.object->localScale();
      // Scale about the pivot, then the parent's mapping.
      const UiTransform& pt = parent.t;
      self.t.scale = {pt.scale.x * s.x, pt.scale.y * s.y};
      // Keeps the pivot still on screen. With parent scale 2, offset 0, pivot 100 and local scale
      // 0.5, the offset is 100 and the scale 1, so the pivot maps to 200, as it does under the
      // parent alone.
      self.t.offset = {pt.offset.x + pt.scale.x * pivot.x * (1 - s.x), pt.offset.y + pt.scale.y * pivot.y * (1 - s.y)};
      rt->rect_ = self.rect;
      rt->toScreen_ = self.t;
      rt->laidOut_ = true;
      for (uint32_t c = node.controllersBegin; c < node.controllersEnd; ++c) plan.controllers[c]->ArrangeChildren(*rt);
    }
    // Applies to the node's own graphics too. Once a group stops touches, no group below can let
    // them through again.
    if (const GroupAlpha* group = node.group) {
      self.alpha *= Clamp01(group->alpha);
      self.blocks = self.blocks && group->blocksTouches;
    }
    const Rect screenRect = self.t.Apply(self.rect);
    const UiDrawContext context{self.rect, self.t, scale, self.alpha, outputHeightPx};
    for (uint32_t g = node.graphicsBegin; g < node.graphicsEnd; ++g) {
      Graphic* graphic = plan.graphics[g];
      if (list) graphic->Emit(context, *list);
      if (graphic->raycastTarget && self.blocks) {
        // Cut by the parent's clip, since a node's own clip applies only to its children.
        const Rect hit = Intersect(screenRect, parent.clip);
        if (hit.width > 0 && hit.height > 0) hits.push_back({node.object, hit});
      }
    }
    if (node.clips) {
      self.clip = Intersect(screenRect, parent.clip);
      if (list) {
        // Flips y from a lower-left to an upper-left origin: on a 1920 high output, a clip at y
        // 100 with height 300 starts at 1520.
        list->PushClip({self.clip.x, h - (self.clip.y + self.clip.height), self.clip.width, self.clip.height});
        openClips.push_back(i);
      }
    }
    placed[i] = self;
  }
  // Clips whose subtree runs to the end of the plan meet no later node to close them, so they are
  // popped here.
  if (list)
    for (; !openClips.empty(); openClips.pop_back()) list->PopClip();
}

DrawPass UiDrawPass() {
  return [](Scene& scene, DrawList& list) { UiLayout::Draw(scene, list); };
}
