#include "platform/engine.h"

#include <stdexcept>

#include "platform/engine_internal.h"
#include "platform/log.h"
#include "platform/time.h"

namespace {
Engine* current = nullptr;
constexpr double kStepEpsilon = 1e-7;
}  // namespace

Engine::Engine() : previous_(current) {
  current = this;
  EngineAccess::ResetTime();
}

Engine::~Engine() {
  if (scene_) {
    try {
      EngineAccess::Unload(*scene_);
    } catch (const std::exception& e) {
      Log::Error("scene '", scene_->name(), "': a teardown callback failed: ", e.what());
    } catch (...) {
      Log::Error("scene '", scene_->name(), "': a teardown callback failed");
    }
    scene_.reset();
  }
  current = previous_;
}

Engine& Engine::Current() {
  if (!current) throw std::logic_error("no engine is running");
  return *current;
}

bool Engine::HasCurrent() { return current != nullptr; }

void Engine::AddScene(int index, std::string name, SceneBuilder build) {
  if (index < 0) throw std::invalid_argument("scene index must not be negative");
  if (static_cast<size_t>(index) >= scenes_.size()) scenes_.resize(static_cast<size_t>(index) + 1);
  scenes_[static_cast<size_t>(index)] = {std::move(name), std::move(build)};
}

void Engine::LoadScene(int index) {
  if (index < 0 || index >= SceneCount() || !scenes_[static_cast<size_t>(index)].build)
    throw std::out_of_range("no scene with index " + std::to_string(index));
  if (!scene_) {
    // No old scene, so no teardown to report; a failed build comes out here.
    if (std::exception_ptr error = LoadNow(index)) std::rethrow_exception(error);
  } else {
    pendingLoad_ = index;
  }
}

std::exception_ptr Engine::LoadNow(int index) {
  // The old scene and everything in it go first; it stays current through its teardown.
  // A teardown callback that threw is handed back once the new scene is built.
  std::exception_ptr firstError;
  if (scene_) {
    try {
      EngineAccess::Unload(*scene_);
    } catch (...) {
      firstError = std::current_exception();
    }
    scene_.reset();
  }
  physicsAccumulator_ = 0;
  const SceneEntry& entry = scenes_[static_cast<size_t>(index)];
  scene_ = std::make_unique<Scene>(index, entry.name);
  try {
    entry.build(*scene_);
  } catch (...) {
    // Half a scene is no scene to play: what the builder made is torn down (it stays
    // current meanwhile, as every scene does through its teardown) and an empty scene
    // of that index takes its place, so the frames run on and another load can follow.
    if (!firstError) firstError = std::current_exception();
    try {
      EngineAccess::Unload(*scene_);
    } catch (const std::exception& e) {
      Log::Error("scene '", entry.name, "': a teardown callback of the failed build failed: ", e.what());
    } catch (...) {
      Log::Error("scene '", entry.name, "': a teardown callback of the failed build failed");
    }
    scene_.reset();
    physicsAccumulator_ = 0;
    scene_ = std::make_unique<Scene>(index, entry.name);
    return firstError;
  }
  if (sceneLoadedHook_) sceneLoadedHook_(*scene_);
  return firstError;
}

void Engine::RunFrame(float realDeltaSeconds) {
  if (!scene_) throw std::logic_error("RunFrame needs a loaded scene");
  EngineAccess::BeginFrame(realDeltaSeconds);
  if (uiInputHook_) uiInputHook_(*scene_);
  EngineAccess::RunStart(*scene_);
  physicsAccumulator_ += Time::DeltaTime();
  while (physicsAccumulator_ + kStepEpsilon >= Time::kFixedDeltaSeconds) {
    EngineAccess::RunFixedStep(*scene_, Time::kFixedDeltaSeconds);
    physicsAccumulator_ -= Time::kFixedDeltaSeconds;
  }
  EngineAccess::RunUpdate(*scene_);
  EngineAccess::RunRoutines(*scene_);
  // A teardown callback that threw has not cut the frame short: the load and the drawing
  // still happen, then the error comes out (the first of them, a failed build included).
  std::exception_ptr teardownError;
  try {
    EngineAccess::RunEndOfFrame(*scene_);
  } catch (...) {
    teardownError = std::current_exception();
  }
  if (pendingLoad_ >= 0) {
    const int index = pendingLoad_;
    pendingLoad_ = -1;
    std::exception_ptr loadError = LoadNow(index);
    if (!teardownError) teardownError = loadError;
  }
  if (renderHook_) renderHook_(*scene_);
  if (teardownError) std::rethrow_exception(teardownError);
}
