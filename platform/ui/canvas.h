#pragma once
// The root of a UI tree. Its rect is the whole screen in canvas units; its scale factor
// (screen pixels per canvas unit) comes from a 1080 x 1920 reference screen, matching the
// screen's width (matchWidthOrHeight 0), its height (1) or a blend between the two in
// log space, so one layout fits every window and phone. The scale follows the screen size
// at every layout, so a resized window shows the new scale in the next frame.
//
// Canvases draw over the world, lower sortingOrder first (ties in creation order); each
// draws its subtree in tree and sibling order. Hit testing goes the other way: the topmost
// canvas first. A canvas's children carry RectTransforms; the canvas's own object needs
// none.

#include <vector>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/ui/layout_plan.h"

class Camera;
class Object;

// A raycast target of the latest layout: its object and its rect on screen (clipped).
struct UiHitTarget {
  Object* object;
  Rect screenRect;
};

class Canvas : public Behaviour {
 public:
  static constexpr Vec2 kReferenceResolution{1080, 1920};

  Canvas() { SkipUpdates(); }

  Vec2 referenceResolution = kReferenceResolution;
  float matchWidthOrHeight = 1;  // 0: match width, 1: match height
  int sortingOrder = 0;

  // Screen pixels per canvas unit from the latest layout (before any: for the current
  // Screen size).
  float scaleFactor() const;
  // The canvas's size in canvas units from the latest layout.
  Vec2 size() const;
  bool laidOut() const { return scale_ > 0; }

  // The scale factor on a screen of that size.
  static float ScaleFor(Vec2 screenPx, Vec2 referenceResolution, float matchWidthOrHeight);
  float ScaleFor(Vec2 screenPx) const { return ScaleFor(screenPx, referenceResolution, matchWidthOrHeight); }

  // A screen point (pixels from the lower-left corner) in canvas units from the canvas's
  // lower-left corner.
  Vec2 ScreenToCanvas(Vec2 screenPx) const;
  Vec2 CanvasToScreen(Vec2 canvasUnits) const;
  // A world point through camera, in canvas units from the lower-left corner: the
  // anchored position of a rect anchored at the lower-left corner that stands on it.
  Vec2 WorldToCanvas(const Camera& camera, Vec3 world) const;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  friend class UiLayout;
  float scale_ = 0;  // 0: not laid out yet
  Vec2 screenPx_;
  std::vector<UiHitTarget> hits_;  // drawing order
  UiLayoutPlan plan_;              // the tree as the latest layout found it
};

// The canvases of a scene, kept by the scene so the UI passes need not search the tree.
class UiCanvases : public SceneService {
 public:
  explicit UiCanvases(Scene&) {}
  // Shown, enabled canvases in drawing order.
  std::vector<Canvas*> InDrawOrder() const;
  const std::vector<Canvas*>& all() const { return canvases_; }

 private:
  friend class Canvas;
  std::vector<Canvas*> canvases_;  // creation order
};
