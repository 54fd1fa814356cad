/*
 * Turns pointer events into clicks and shows the resulting state on a graphic. Down records
 * whether the press counts, held tracks whether the pointer is still inside, and up clicks if both
 * the press and the release qualify. Prepare reads the same flags to choose the tint or sprite.
 */
#include "platform/button.h"

#include "platform/object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_layout.h"

bool Button::IsInteractable() const { return interactable && IsActiveAndEnabled() && UiLayout::GroupsInteractable(object()); }

// Tests a single point, the centre of the screen rectangle: x 100 and width 40 probe x 120. A hit
// on a descendant, such as a label, counts as the button.
bool Button::IsReachable() const {
  const auto* rect = object().GetBehaviour<RectTransform>();
  if (!IsInteractable() || !rect || !rect->laidOut()) return false;
  const Rect r = rect->ScreenRect();
  if (r.width <= 0 || r.height <= 0) return false;
  const Object* hit = UiLayout::HitTest(scene(), {r.x + r.width / 2, r.y + r.height / 2});
  return hit && (hit == &object() || hit->IsDescendantOf(&object()));
}

void Button::Click() {
  if (!IsInteractable()) return;
  onClick.Invoke();
}

void Button::OnPointerDown(const UiPointer&) {
  pressed_ = IsInteractable();
  pressedInside_ = pressed_;
}

void Button::OnPointerHeld(const UiPointer&, bool inside) { pressedInside_ = inside; }

void Button::OnPointerUp(const UiPointer&, bool inside) {
  const bool click = pressed_ && inside;
  // Cleared before the click, so listeners already see the button as released.
  pressed_ = pressedInside_ = false;
  // Click checks interactability again, so a button disabled during the press does not fire.
  if (click) Click();
}

void Button::OnPressCancelled() { pressed_ = pressedInside_ = false; }

Graphic* Button::Target() const {
  if (Graphic* g = targetGraphic.Get()) return g;
  return object().GetBehaviour<Graphic>();
}

void Button::Prepare(RectTransform&) {
  Graphic* target = Target();
  if (!target) return;
  const bool disabled = !IsInteractable();
  const bool pressed = !disabled && IsPressed();
  switch (transition) {
    case Transition::None:
      break;
    case Transition::ColorTint:
      target->SetTint(disabled ? disabledColor : pressed ? pressedColor : normalColor);
      break;
    case Transition::SpriteSwap:
      // A target that is not a UiImage is left alone; in the normal state the override becomes an
      // empty SpriteRef.
      if (auto* image = dynamic_cast<UiImage*>(target))
        image->overrideSprite = disabled ? disabledSprite : pressed ? pressedSprite : SpriteRef();
      break;
  }
}
