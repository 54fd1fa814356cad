#pragma once
// Engine-only entry points: the scene's frame phases and the clock's setters. The engine
// runs them in its frame order (engine.h); a benchmark that times one phase alone may call
// them too. Game code never includes this header: it steps frames with Engine::RunFrame.

#include "platform/scene.h"
#include "platform/time.h"

class EngineAccess {
 public:
  static void BeginFrame(float realDeltaSeconds) { Time::BeginFrame(realDeltaSeconds); }
  static void ResetTime() { Time::Reset(); }

  static void RunStart(Scene& scene) { scene.RunStart(); }
  static void RunFixedStep(Scene& scene, float dtSeconds) { scene.RunFixedStep(dtSeconds); }
  static void RunUpdate(Scene& scene) { scene.RunUpdate(); }
  static void RunRoutines(Scene& scene) { scene.RunRoutines(); }
  static void RunEndOfFrame(Scene& scene) { scene.RunEndOfFrame(); }
  // Tears every object of the scene down (OnDisable, OnDestroy) while it is still the
  // engine's current scene; the scene is then empty and can be freed.
  static void Unload(Scene& scene) { scene.Unload(); }
};
