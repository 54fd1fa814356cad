#pragma once
// The root of a UI tree. Its rect is the whole screen in canvas units; its scale factor
// (screen pixels per canvas unit) comes from a 1080 x 1920 reference screen.
//
// The layout rule every screen of the game follows (fitSafeArea, the default):
//   - the reference is fitted inside the screen's safe area by the smaller of the two
//     ratios, scale = min(safe width / 1080, safe height / 1920), so the safe area is at
//     least 1080 x 1920 canvas units and nothing laid out in reference units reaches past it;
//   - backgrounds and full-width bars stretch to the canvas's own rect, the whole screen,
//     under a notch and a home bar too;
//   - panels anchor to the edges of the safe area (a SafeArea behaviour fits a panel to it),
//     and scroll lists take the height they are given;
//   - on a screen wider than a phone (landscape, tablets, 3:4) the menu's panels, the shops
//     and the HUD sit in a centred column of phone proportions (kColumnWidth wide, the safe
//     area's full height), with the backgrounds filling the rest.
// With fitSafeArea off the scale matches the screen's width (matchWidthOrHeight 0), its
// height (1) or a blend between the two in log space. The scale follows the screen size and
// the safe area at every layout, so a resized window shows the new scale in the next frame.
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
  // The width of the phone-shaped column that holds a view's panels, in canvas units.
  static constexpr float kColumnWidth = kReferenceResolution.x;

  Canvas() { SkipUpdates(); }

  Vec2 referenceResolution = kReferenceResolution;
  bool fitSafeArea = true;        // the game's rule above; off: matchWidthOrHeight decides
  float matchWidthOrHeight = 1;  // 0: match width, 1: match height
  int sortingOrder = 0;

  // Screen pixels per canvas unit from the latest layout (before any: for the current
  // Screen size).
  float scaleFactor() const;
  // The canvas's size in canvas units from the latest layout.
  Vec2 size() const;
  bool laidOut() const { return scale_ > 0; }

  // The scale factor matching a screen's width, height or a blend of the two.
  static float ScaleFor(Vec2 screenPx, Vec2 referenceResolution, float matchWidthOrHeight);
  // The scale factor that fits the reference inside a safe area (pixels):
  // min(safe width / reference width, safe height / reference height).
  static float FitScaleFor(Rect safeAreaPx, Vec2 referenceResolution);
  // The safe area of a screen of that size: Screen::SafeArea() when the size is the
  // Screen's, else the same insets in proportion (a draw list's output of another size);
  // clipped to the screen, and the whole screen when nothing of it is left.
  static Rect SafeAreaFor(Vec2 screenPx);
  // This canvas's scale on a screen of that size, by its rule.
  float ScaleFor(Vec2 screenPx) const;
  // The safe area in canvas units from the canvas's lower-left corner, from the latest layout.
  Rect SafeRect() const;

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
  Rect safePx_;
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
