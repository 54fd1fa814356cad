#include "platform/ui/ui_input.h"

#include <unordered_map>

#include "platform/behaviour_cast.h"
#include "platform/input_backend.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_layout.h"
#include "platform/weak.h"

namespace {

struct Handler {
  Weak<Behaviour> owner;
  UiPointerHandler* handler = nullptr;

  UiPointerHandler* Get() const { return owner ? handler : nullptr; }
  explicit operator bool() const { return Get() != nullptr; }
};

struct Claim {
  Handler press;
  Handler drag;
  Vec2 pressPosition;
  Vec2 lastPosition;
  bool pressing = false;
  bool dragging = false;
};

std::vector<Touch>& FrameTouches() {
  static std::vector<Touch> touches;
  return touches;
}

std::unordered_map<int, Claim>& Claims() {
  static std::unordered_map<int, Claim> claims;
  return claims;
}

// The nearest press and drag handlers from object up to the root.
void FindHandlers(Object* object, Claim& claim) {
  for (Object* o = object; o && !(claim.press && claim.drag); o = o->parent()) {
    for (const auto& owned : o->Behaviours()) {
      Behaviour* b = owned.get();
      if (b->IsBeingDestroyed() || !b->enabled()) continue;
      auto* h = BehaviourCast<UiPointerHandler>(b);
      if (!h) continue;
      if (!claim.press && h->TakesPress()) claim.press = {b, h};
      if (!claim.drag && h->TakesDrag()) claim.drag = {b, h};
    }
  }
}

bool Over(Scene& scene, const Handler& handler, Vec2 position) {
  Object* hit = UiLayout::HitTest(scene, position);
  Behaviour* owner = handler.owner.Get();
  return hit && owner && (hit == &owner->object() || hit->IsDescendantOf(&owner->object()));
}

void Began(Scene& scene, const Touch& touch) {
  Object* hit = UiLayout::HitTest(scene, touch.position);
  if (!hit) return;
  Claim claim;
  claim.pressPosition = claim.lastPosition = touch.position;
  FindHandlers(hit, claim);
  const UiPointer pointer{touch.fingerId, touch.position, touch.position, {}};
  if (auto* press = claim.press.Get()) {
    claim.pressing = true;
    press->OnPointerDown(pointer);
  }
  Claims()[touch.fingerId] = claim;
}

bool SameHandler(const Claim& claim) { return claim.press && claim.drag && claim.press.Get() == claim.drag.Get(); }

bool PastThreshold(const Claim& claim, Vec2 position) {
  return (position - claim.pressPosition).Length() > UiInput::DragThresholdPx();
}

// Ends the press of a claim without a click; a control that is its own drag (a slider)
// keeps the press its drag is made of.
void CancelClaimPress(Claim& claim) {
  if (!claim.pressing || (claim.dragging && SameHandler(claim))) return;
  if (auto* press = claim.press.Get()) press->OnPressCancelled();
  claim.pressing = false;
}

void Continued(Scene& scene, const Touch& touch, Claim& claim) {
  const UiPointer pointer{touch.fingerId, touch.position, claim.pressPosition, touch.position - claim.lastPosition};
  claim.lastPosition = touch.position;
  const bool sameHandler = SameHandler(claim);
  const bool past = PastThreshold(claim, touch.position);
  if (!claim.dragging && claim.drag && (sameHandler ? touch.position != claim.pressPosition : past)) {
    claim.dragging = true;
    CancelClaimPress(claim);
    claim.drag.Get()->OnBeginDrag(pointer);
  }
  // A press that has become a drag presses nothing, whether or not a control takes the drag.
  if (past) CancelClaimPress(claim);
  if (claim.dragging) {
    if (auto* drag = claim.drag.Get()) drag->OnDrag(pointer);
  }
  if (claim.pressing && !(claim.dragging && sameHandler)) {
    if (auto* press = claim.press.Get()) press->OnPointerHeld(pointer, Over(scene, claim.press, touch.position));
  }
}

void Finished(Scene& scene, const Touch& touch, Claim& claim) {
  const UiPointer pointer{touch.fingerId, touch.position, claim.pressPosition, touch.position - claim.lastPosition};
  const bool canceled = touch.phase == TouchPhase::Canceled;
  if (claim.dragging) {
    if (auto* drag = claim.drag.Get()) drag->OnEndDrag(pointer);
  }
  const bool sameHandler = claim.press.Get() == claim.drag.Get();
  if (claim.pressing) {
    if (auto* press = claim.press.Get()) {
      // A finger that lifts past the threshold from where it went down moved between two
      // frames: that too is a drag.
      if (canceled || (claim.dragging && sameHandler) || (!claim.dragging && PastThreshold(claim, touch.position)))
        press->OnPressCancelled();
      else
        press->OnPointerUp(pointer, Over(scene, claim.press, touch.position));
    }
  }
}

}  // namespace

float UiInput::DragThresholdPx() {
  return std::max(4.0f, kDragThresholdUnits * static_cast<float>(Screen::Height()) / Canvas::kReferenceResolution.y);
}

void UiInput::ProcessFrame(Scene& scene) {
  auto& claims = Claims();
  // Every frame, so that rects, scales and hit targets are this frame's before Start and
  // Update read them, drawn or not.
  UiLayout::LayoutScene(scene, {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())});
  std::vector<int> finished;
  // Controls may change the UI while they are called; the touches are copied first.
  FrameTouches() = InputBackend::State().touches;
  const std::vector<Touch>& touches = FrameTouches();
  for (const Touch& touch : touches) {
    auto it = claims.find(touch.fingerId);
    if (touch.phase == TouchPhase::Began) {
      if (it != claims.end()) claims.erase(it);  // a finger id reused without an end
      Began(scene, touch);
      it = claims.find(touch.fingerId);
      if (it == claims.end()) continue;
    } else if (it == claims.end()) {
      continue;
    } else if (touch.phase == TouchPhase::Moved || touch.phase == TouchPhase::Stationary) {
      Continued(scene, touch, it->second);
    }
    if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
      if (touch.phase != TouchPhase::Began) Finished(scene, touch, it->second);
      finished.push_back(touch.fingerId);
    }
  }
  std::erase_if(InputBackend::State().touches, [&claims](const Touch& t) { return claims.count(t.fingerId) != 0; });
  for (int id : finished) claims.erase(id);
}

const std::vector<Touch>& UiInput::AllTouches() { return FrameTouches(); }

void UiInput::CancelPress(int fingerId) {
  auto it = Claims().find(fingerId);
  if (it != Claims().end()) CancelClaimPress(it->second);
}

bool UiInput::IsTaken(int fingerId) { return Claims().count(fingerId) != 0; }
int UiInput::TakenCount() { return static_cast<int>(Claims().size()); }
void UiInput::Reset() {
  Claims().clear();
  FrameTouches().clear();
}
