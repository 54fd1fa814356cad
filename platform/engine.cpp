#include "platform/engine.h"

#include <stdexcept>

#include "platform/time.h"

namespace {
Engine* current = nullptr;
constexpr double kStepEpsilon = 1e-7;
}  // namespace

Engine::Engine() : previous_(current) {
  current = this;
  Time::Reset();
}

Engine::~Engine() {
  scene_.reset();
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
  if (!scene_)
    LoadNow(index);
  else
    pendingLoad_ = index;
}

void Engine::LoadNow(int index) {
  scene_.reset();  // the old scene and everything in it go first
  physicsAccumulator_ = 0;
  const SceneEntry& entry = scenes_[static_cast<size_t>(index)];
  scene_ = std::make_unique<Scene>(index, entry.name);
  entry.build(*scene_);
  if (sceneLoadedHook_) sceneLoadedHook_(*scene_);
}

void Engine::RunFrame(float realDeltaSeconds) {
  if (!scene_) throw std::logic_error("RunFrame needs a loaded scene");
  Time::BeginFrame(realDeltaSeconds);
  if (uiInputHook_) uiInputHook_(*scene_);
  scene_->RunStart();
  physicsAccumulator_ += Time::DeltaTime();
  while (physicsAccumulator_ + kStepEpsilon >= Time::kFixedDeltaSeconds) {
    scene_->RunFixedStep(Time::kFixedDeltaSeconds);
    physicsAccumulator_ -= Time::kFixedDeltaSeconds;
  }
  scene_->RunUpdate();
  scene_->RunRoutines();
  scene_->RunEndOfFrame();
  if (pendingLoad_ >= 0) {
    const int index = pendingLoad_;
    pendingLoad_ = -1;
    LoadNow(index);
  }
  if (renderHook_) renderHook_(*scene_);
}
