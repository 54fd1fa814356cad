#pragma once
// SafeArea: keeps UI panels inside the screen's safe area (the part no notch, rounded
// corner or system bar covers) by setting their anchors to it, and fits them again in the
// frame after the area changes. A panel whose offsets from its anchors are zero then
// covers exactly the safe area.

#include <vector>

#include "platform/behaviour.h"
#include "platform/math.h"

class RectTransform;

class SafeArea : public Behaviour {
 public:
  // A simulated device for trying the fit on a screen without cut-outs; nothing reads it.
  enum class SimDevice { None = 0, iPhoneX = 1 };
  static inline SimDevice Sim = SimDevice::iPhoneX;

  std::vector<RectTransform*> panels;

  const Rect& lastSafeArea() const { return lastSafeArea_; }

 protected:
  void Awake() override { Refresh(); }
  // Fits the panels once more before the first frame: panels listed after the behaviour
  // woke (a builder that adds it to a shown object, then fills the list) fit from the start.
  void Start() override { ApplySafeArea(GetSafeArea()); }
  void Update() override { Refresh(); }

 private:
  // Fits the panels when the safe area differs from the one last applied.
  void Refresh();
  // The platform's safe area, in screen pixels from the lower-left corner.
  static Rect GetSafeArea();
  void ApplySafeArea(Rect r);

  [[maybe_unused]] bool testMode_ = false;  // a test switch kept with the data; nothing reads it
  Rect lastSafeArea_{0, 0, 0, 0};
  // Normalised safe areas of a 1125 x 2436 phone, portrait and landscape; nothing reads it.
  static constexpr Rect kNsaIPhoneX[2] = {{0, 102.0f / 2436, 1, 2202.0f / 2436},
                                          {132.0f / 2436, 63.0f / 1125, 2172.0f / 2436, 1062.0f / 1125}};
};
