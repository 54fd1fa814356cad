#pragma once
// Lays out, draws and hit-tests the canvases of a scene. One pass over each canvas's tree
// in sibling order places every rect (running layout controllers on the way), multiplies
// group alpha down the tree, pushes a clip around the children of a scroll view or rect
// mask, lets each graphic append its quads, and records the raycast targets in drawing
// order, so that the last one under a point is the topmost. The pass goes over the
// canvas's plan (layout_plan.h): what the tree holds is found again only after the tree's
// shape has changed, while every value is read afresh each time.

#include "platform/math.h"
#include "platform/ui/rect_transform.h"
#include "platform/render/draw_list.h"

class Canvas;
class Object;
class Scene;
struct UiLayoutPlan;

class UiLayout {
 public:
  // Lays out every shown canvas for a screen of that size, without drawing.
  static void LayoutScene(Scene& scene, Vec2 screenPx);
  static void Layout(Canvas& canvas, Vec2 screenPx);
  // Lays out every shown canvas at the list's output size and appends its drawing.
  static void Draw(Scene& scene, DrawList& list);
  // The object of the topmost raycast target at a screen point (pixels from the lower-left
  // corner) in the latest layout, or nullptr when no UI lies there.
  static Object* HitTest(Scene& scene, Vec2 screenPx);
  // Whether every group alpha from object up to the root lets its controls be used.
  static bool GroupsInteractable(const Object& object);

 private:
  struct Planner;
  // The canvas's plan, made again when the scene's structure has changed since.
  static const UiLayoutPlan& PlanOf(Canvas& canvas);
  static void LayoutCanvas(Canvas& canvas, Vec2 screenPx, DrawList* list, int outputHeightPx);
};

// The UI's part of the frame's draw list, for the renderer's passes.
DrawPass UiDrawPass();
