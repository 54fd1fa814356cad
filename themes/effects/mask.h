#pragma once
// Mask: the first Mask enemy that starts in a run of the play scene places its theme's
// extra object (extraRef) at the top level of the scene, where the template puts it (an
// extra with a sprite, a banner, then hangs across the top of the field: HangAcrossTop); the
// object stays until the scene ends. Later Mask enemies of the run add none. The play
// scene's theme dresser clears backgroundSpawned each time the scene starts.

#include "gameplay/effect.h"

class Mask : public Effect {
 public:
  Mask() { SkipUpdates(); }

  // True once the extra object exists in this run of the play scene.
  static inline bool backgroundSpawned = false;

 protected:
  void Start() override;
};
