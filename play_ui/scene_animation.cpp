#include "play_ui/scene_animation.h"

#include "platform/engine.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/time.h"
#include "platform/ui/graphic.h"
#include "play_ui/game_ui.h"
#include "util/functions.h"

void SceneAnimation::Start() {
  Functions::ScaleObjectRealTime(this, &object(), object().localScale(), Vec3::Zero(), speed_, true, 0, nullptr);
}

bool SceneAnimation::Running() const { return leaving_ || object().localScale() != Vec3::Zero(); }

void SceneAnimation::Load(int scene) {
  if (Time::TimeScale() != 1) GameUI::SetTimeScale(1);
  Engine::Current().LoadScene(scene);
}

void SceneAnimation::LoadScene(int scene) {
  leaving_ = true;
  if (!object().ActiveInHierarchy()) {
    Load(scene);
    return;
  }
  // The cover takes the touches from here on (at rest, at scale zero, it covers nothing).
  for (Graphic* graphic : object().GetBehaviours<Graphic>()) graphic->raycastTarget = true;
  // The tween runs on this cover, so it ends with the scene: a load requested by a tween
  // of the old scene cannot fire in the new one.
  Functions::ScaleObjectRealTime(this, &object(), Vec3::Zero(), Vec3::One() * kCoveredScale, speed_, true, 0,
                                 [scene] { Load(scene); });
}
