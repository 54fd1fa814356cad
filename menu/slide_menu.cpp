#include "menu/slide_menu.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gameplay/controls.h"
#include "platform/button.h"
#include "platform/input.h"
#include "platform/object.h"
#include "platform/screen.h"
#include "platform/time.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_input.h"
#include "platform/weak.h"
#include "util/trace.h"

namespace {
constexpr float kThird = 0.333333f;
constexpr float kTwoThirds = 0.666666f;

float LerpClamped(float p, float q, float a) { return p + (q - p) * Clamp01(a); }
float SmoothStep(float p, float q, float a) {
  const float s = Clamp01(a);
  const float h = 3 * s * s - 2 * s * s * s;
  return q * h + p * (1 - h);
}
void SetX(RectTransform* panel, float x) {
  if (panel) panel->anchoredPosition = {x, 0};
}
void Show(RectTransform* panel, bool shown) {
  if (panel) panel->object().SetActive(shown);
}
}  // namespace

float SlideMenu::Width(const RectTransform* panel) { return panel ? panel->size().x : 0; }

bool SlideMenu::IsSwipe(Vec2 delta, int screenWidthPx, int screenHeightPx) {
  return std::fabs(delta.x) > static_cast<float>(screenWidthPx / 3) &&
         static_cast<double>(screenHeightPx) * 0.1 > std::fabs(static_cast<double>(delta.y));
}

void SlideMenu::Start() {
  SetX(left, -Width(left));
  SetX(right, Width(right));
  Show(left, false);
  Show(right, false);
  Weak<SlideMenu> self(this);
  if (homeBtn) homeBtn->onClick.AddListener([self] { if (self) self->HideMenus(); });
  if (leftBtn) leftBtn->onClick.AddListener([self] { if (self) self->SlideLeftMenu(); });
  if (rightBtn) rightBtn->onClick.AddListener([self] { if (self) self->SlideRightMenu(); });
}

void SlideMenu::RunOp(Op op) {
  switch (op) {
    case Op::Left: SlideLeftMenu(); break;
    case Op::Right: SlideRightMenu(); break;
    case Op::Home: HideMenus(); break;
    case Op::None: break;
  }
}

bool SlideMenu::Queued(Op op) {
  if (!animActive_) {
    queue_ = Op::None;
    animActive_ = true;
    return false;
  }
  queue_ = op;
  return true;
}

void SlideMenu::SlideLeftMenu() {
  if (Queued(Op::Left)) return;
  RectTransform* r = right;
  LerpMenu(right, Width(right), 0, [r] { Show(r, false); });
  Show(left, true);
  LerpMenu(left, 0, -1, [this] { DisableAnimActive(); });
  menu_ = -1;
  if (Trace::On()) Trace::Event("slide").Int("menu", menu_);
}

void SlideMenu::SlideRightMenu() {
  if (Queued(Op::Right)) return;
  RectTransform* l = left;
  LerpMenu(left, -Width(left), 0, [l] { Show(l, false); });
  Show(right, true);
  LerpMenu(right, 0, 1, [this] { DisableAnimActive(); });
  menu_ = 1;
  if (Trace::On()) Trace::Event("slide").Int("menu", menu_);
}

void SlideMenu::HideMenus() {
  if (Queued(Op::Home)) return;
  LerpMenu(left, -Width(left), 0, nullptr);
  RectTransform* l = left;
  RectTransform* r = right;
  LerpMenu(right, Width(right), 0, [this, l, r] {
    Show(l, false);
    Show(r, false);
    animActive_ = false;
  });
  menu_ = 0;
  if (Trace::On()) Trace::Event("slide").Int("menu", menu_);
}

void SlideMenu::LerpMenu(RectTransform* panel, float targetX, int moveBar, std::function<void()> callback) {
  StartRoutine(LerpMenuRoutine(panel, targetX, moveBar, std::move(callback)));
}

// The callbacks capture this: the routine runs on this behaviour and ends with it.
Routine SlideMenu::LerpMenuRoutine(RectTransform* panel, float targetX, int barPos, std::function<void()> callback) {
  const float startX = panel ? panel->anchoredPosition.x : 0;
  const float oldAnchorMin = bar ? bar->anchorMin.x : 0;
  const float oldAnchorMax = bar ? bar->anchorMax.x : 0;
  float t = 0;
  co_await NextFrame{};
  for (;;) {
    const float a = exp.Evaluate(t);
    if (bar) {
      bar->anchorMin = {LerpClamped(oldAnchorMin, kThird + static_cast<float>(barPos) * kThird, a), 0};
      bar->anchorMax = {LerpClamped(oldAnchorMax, kTwoThirds + static_cast<float>(barPos) * kThird, a), 1};
    }
    SetX(panel, SmoothStep(startX, targetX, a));
    t += 3 * Time::DeltaTime();
    if (t >= 1) break;
    co_await NextFrame{};
  }
  SetX(panel, targetX);
  if (callback) callback();
  RunOp(queue_);  // the waiting request, left in place: it clears itself when it runs
}

void SlideMenu::Drag(float deltaX) {
  dragging_ = true;
  const float wl = Width(left), wr = Width(right);
  const float leftX = std::clamp(deltaX - wl, -wl, 0.0f), rightX = std::clamp(wr + deltaX, 0.0f, wr);
  if (leftX > -wl) Show(left, true);
  if (rightX < wr) Show(right, true);
  SetX(left, leftX);
  SetX(right, rightX);
}

bool SlideMenu::Blocked() const {
  return std::any_of(blockers.begin(), blockers.end(), [](const Object* o) { return o && o->ActiveInHierarchy(); });
}

void SlideMenu::Update() {
  const std::vector<Touch>& touches = UiInput::AllTouches();
  const int down = static_cast<int>(touches.size());
  if (Input::PointerHeld()) {
    const Vec2 pointer = Input::PointerPosition();
    if (!mouseDown_) prevMouse_ = pointer;
    // Judged when the press begins: a pop-up closed under the finger does not turn the
    // rest of the press into a swipe.
    if (!mouseDown_ && !moreFingers_ && Blocked()) blockedPress_ = true;
    if (blockedPress_) {
      // The finger is on what lies over the menu: nothing is tracked until the release.
    } else if (down > 1 || moreFingers_) {
      moreFingers_ = true;
    } else {
      mouseDown_ = true;
      delta_ = {2 * (pointer.x - prevMouse_.x), 2 * (pointer.y - prevMouse_.y)};
      // A press this far sideways is a swipe or a drag of the panels: the control it began
      // on is not pressed.
      if (std::fabs(delta_.x) > kDragThreshold && down == 1) UiInput::CancelPress(touches.front().fingerId);
      // The live drag: only from home, with one finger that holds no enemy. Once begun it
      // follows the finger both ways, back to the edge too.
      if (menu_ == 0 && (dragging_ || std::fabs(delta_.x) > kDragThreshold) && down == 1 && !Controls::touchingEnemy)
        Drag(delta_.x);
    }
  }
  if (Input::PointerReleased()) {
    // A release always settles on a view: a panel dragged part way goes back when the press
    // was no swipe, even if the finger came back before it lifted.
    if (std::fabs(delta_.x) > kDragThreshold || dragging_) {
      if (IsSwipe(delta_, Screen::Width(), Screen::Height())) {
        if (delta_.x > 0) {
          if (menu_ == 1) HideMenus(); else SlideLeftMenu();
        } else {
          if (menu_ == -1) HideMenus(); else SlideRightMenu();
        }
      } else if (menu_ == 0) {
        HideMenus();  // a panel dragged part way slides back
      }
    }
    mouseDown_ = false;
    moreFingers_ = false;
    blockedPress_ = false;
    dragging_ = false;
    // Judged once: a later release without a tracked frame (a click inside one frame)
    // must not replay this swipe.
    delta_ = {};
  }
}
