#pragma once
// SlideMenu: the menu as three views side by side, the home view in the middle and a panel
// on either side that slides in over it. A horizontal swipe anywhere on the screen or the
// three buttons (left, right, home) switch views; while one finger drags from the home
// view, the panel on that side follows it (unless that finger holds an enemy), and the
// release always settles on a view. A press that moves far enough sideways to swipe or
// drag presses no control it began on. An
// indicator bar, a third of its parent's width, slides under the current view. Slides are
// eased through exp and last about a third of a second of game time; a request made while
// one runs waits (only the latest) and runs right after it. While one of the blockers is
// shown (a pop-up's overlay, the menu tutorial), a press neither drags nor swipes: the
// player's finger is on what lies over the menu.

#include <functional>
#include <vector>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/ui/animation_curve.h"

class Button;
class Object;
class RectTransform;

class SlideMenu : public Behaviour {
 public:
  // Sideways travel (doubled, in screen pixels) below which a press is a tap.
  static constexpr float kDragThreshold = 30;

  RectTransform* left = nullptr;
  RectTransform* right = nullptr;
  RectTransform* bar = nullptr;
  Button* leftBtn = nullptr;
  Button* rightBtn = nullptr;
  Button* homeBtn = nullptr;
  std::vector<Object*> blockers;
  AnimationCurve exp = AnimationCurve::EaseInOut(0, 0, 1, 1);

  // -1 the left panel, 0 home, 1 the right panel.
  int menu() const { return menu_; }
  bool animActive() const { return animActive_; }
  Vec2 delta() const { return delta_; }

  // Whether a release after that doubled travel is a swipe on a screen of that size.
  static bool IsSwipe(Vec2 delta, int screenWidthPx, int screenHeightPx);

  void SlideLeftMenu();
  void SlideRightMenu();
  void HideMenus();

 protected:
  void Start() override;
  void Update() override;

 private:
  void DisableAnimActive() { animActive_ = false; }
  void LerpMenu(RectTransform* panel, float targetX, int moveBar, std::function<void()> callback);
  Routine LerpMenuRoutine(RectTransform* panel, float targetX, int barPos, std::function<void()> callback);
  enum class Op { None, Left, Right, Home };
  // Stores op as the one waiting request when a slide runs; true when it was stored.
  bool Queued(Op op);
  void RunOp(Op op);
  static float Width(const RectTransform* panel);

  Op queue_ = Op::None;
  bool animActive_ = false;
  int menu_ = 0;
  bool Blocked() const;
  // The live drag at that doubled travel: the panel on the finger's side follows it, the
  // other one stands aside.
  void Drag(float deltaX);

  bool mouseDown_ = false;
  bool moreFingers_ = false;
  bool blockedPress_ = false;  // the press began while a blocker was shown
  bool dragging_ = false;      // the press has dragged a panel
  Vec2 prevMouse_;
  Vec2 delta_;
};
