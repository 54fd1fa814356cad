#pragma once
// BossCounters: the HUD's count of the taps each boss still needs, a round badge that
// follows its boss over the field, grows in with it and bumps at every counted tap. The
// badges are built by the scene, hidden, on a layer that covers the HUD's safe area (one
// badge per boss a wave can have); the spawner hands each new boss to Track. The boss
// itself is not changed. Owned by the play scene's HUD.

#include <vector>

#include "platform/behaviour.h"
#include "platform/weak.h"

class Camera;
class Enemy;
class Label;
class RectTransform;

class BossCounters : public Behaviour {
 public:
  struct Badge {
    RectTransform* rect = nullptr;  // anchored at the layer's lower-left corner
    Label* count = nullptr;
  };

  RectTransform* layer = nullptr;  // covers the safe area; the badges are its children
  std::vector<Badge> badges;
  // The badge's place: above the boss's centre by half its scale (its top edge on a
  // one-unit sprite) plus this many world units.
  float gapUnits = 0.3f;

  // Shows a free badge over boss until it dies; ignored when every badge is in use.
  void Track(Enemy& boss);
  // A counted tap: the badge bumps and shows the new count.
  void Tapped(const Enemy& boss);

  // The taps boss still needs (never below 0).
  static int TapsLeft(const Enemy& boss);

 protected:
  void Update() override;

 private:
  struct Tracked {
    Weak<Enemy> boss;
    float bumpSeconds = 0;  // left of the bump after a tap
  };
  void Place(const Badge& badge, const Enemy& boss, float bump, const Camera& camera) const;

  std::vector<Tracked> tracked_;  // one per badge, by index
};
