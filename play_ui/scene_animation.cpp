#include "play_ui/scene_animation.h"

#include "platform/engine.h"
#include "platform/math.h"
#include "platform/object.h"
#include "util/functions.h"

void SceneAnimation::Start() {
  Functions::ScaleObject(this, &object(), object().localScale(), Vec3::Zero(), speed_, true, 0, nullptr);
}

void SceneAnimation::LoadScene(int scene) {
  if (!object().ActiveInHierarchy()) {
    Engine::Current().LoadScene(scene);
    return;
  }
  // The tween runs on this cover, so it ends with the scene: a load requested by a tween
  // of the old scene cannot fire in the new one.
  Functions::ScaleObject(this, &object(), Vec3::Zero(), Vec3::One() * kCoveredScale, speed_, true, 0,
                         [scene] { Engine::Current().LoadScene(scene); });
}
