#pragma once
// A pressable UI control with a click event. A touch that presses it and is released over
// it clicks it; a touch that leaves it first, or that turns into a drag of a scroll view
// above it, does not. Its look follows its state: normal, pressed (while a touch holds it
// and is over it) and disabled (interactable off, or a group alpha above it not
// interactable), as a tint of its target graphic or by swapping the target image's sprite.

#include "platform/sprite.h"
#include "platform/ui/graphic.h"
#include "platform/ui_event.h"
#include "platform/weak.h"

class Button : public Behaviour, public UiPointerHandler, public UiLayoutController {
 public:
  enum class Transition { None, ColorTint, SpriteSwap };

  Button() { SkipUpdates(); }

  UiEvent onClick;
  bool interactable = true;
  // What shows the state; empty: the first graphic on the button's own object.
  Weak<Graphic> targetGraphic;
  Transition transition = Transition::ColorTint;
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  SpriteRef pressedSprite;   // SpriteSwap: the target image's sprite while pressed
  SpriteRef disabledSprite;  // SpriteSwap: while disabled

  // A click by the player: runs the click listeners when the button can be pressed (shown,
  // enabled, interactable, and no group alpha above it says otherwise).
  void Click();
  // Fires the click event as if the button had been clicked, whatever its state.
  void Invoke() { onClick.Invoke(); }

  bool IsInteractable() const;
  bool IsPressed() const { return pressed_ && pressedInside_; }
  // Whether a finger could press it now: interactable, laid out at a visible size, and the
  // first UI target at its centre is the button or one of its children (nothing covers it).
  bool IsReachable() const;

  bool TakesPress() const override { return true; }
  void OnPointerDown(const UiPointer& pointer) override;
  void OnPointerHeld(const UiPointer& pointer, bool inside) override;
  void OnPointerUp(const UiPointer& pointer, bool inside) override;
  void OnPressCancelled() override;
  void Prepare(RectTransform& self) override;

 protected:
  void OnDisable() override { pressed_ = false; }

 private:
  Graphic* Target() const;
  bool pressed_ = false;
  bool pressedInside_ = false;
};
