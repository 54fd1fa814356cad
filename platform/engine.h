#pragma once
// The engine owns the current scene and runs the frame, always in this order:
//
//   1. Input      the backend has delivered this frame's touches and pointer (input.h)
//   1b. UI input  the UI input hook sees the new touches first and takes those that begin
//                 on a control; gameplay never sees a taken touch (SetUiInputHook)
//   2. Start      behaviours created before this frame that are enabled and shown
//   3. Physics    fixed steps of 0.02 s of game time (scene services' FixedStep)
//   4. Update     enabled behaviours on shown objects, in creation order
//   5. Routines   routines whose wait is over, in the order they were started
//   6. End        deferred destruction, then a requested scene load, then the render
//                 hook (benchmarks); the frame loop then has the engine build the draw
//                 list (world by sorting order, then the engine's draw passes: the UI) and
//                 hands it to the device, which rasterises it. A headless run draws only
//                 the frames that something reads.
//
// One engine exists at a time; it is reachable through Engine::Current().
//
// Teardown rule. An object is dying from the moment Scene::Destroy marks it or one of its
// parents, or its scene begins to unload, until it is gone at the end of the frame:
// Object::IsDying and Behaviour::IsDying (and IsBeingDestroyed, the same) say so. Queries
// (Scene::FindAll and FindFirst, Object::GetBehaviour(s) and GetBehaviour(s)InChildren,
// the physics queries) skip dying objects and behaviours; pass Dying::Include to reach
// them too (as clearing a field must, to reach enemies already on their way out).
// Before its teardown a dying object still works, but a routine started on it runs
// nothing and returns an empty handle.
// The teardown runs for a whole subtree at once, children before parents: each
// behaviour's routines are stopped, then it gets OnDisable and OnDestroy. From the start
// of a teardown until the objects are freed, these throw std::logic_error: creating an
// object under an object of the subtree (or a root while the scene unloads), adding a
// behaviour to one, moving one (to another parent or among its siblings) or moving an
// object under one, and starting a routine on one of its behaviours (or on a lone
// behaviour in its own teardown). So no routine outlives OnDestroy, and the walks over
// the subtree and over the roots, which go over the lists as they were when the teardown
// began, meet every object once.
// A callback that throws does not cut the teardown short: the rest runs, and the first
// exception comes out of RunFrame afterwards.
// A scene load tears the old scene down while it is still the current scene
// (Engine::scene() and its services, physics included, stay valid) until its last
// OnDestroy has returned; only then is it freed and the new scene built. A builder that
// throws leaves no half-built scene: what it made is torn down, an empty scene of that
// index becomes current, and the builder's exception comes out of LoadScene (the first
// load) or RunFrame (after the frame has drawn the empty scene).

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/draw_list.h"
#include "platform/render/draw_list_builder.h"
#include "platform/scene.h"

using SceneBuilder = std::function<void(Scene&)>;

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static bool HasCurrent();

  // Registers the builder of the scene with this index.
  void AddScene(int index, std::string name, SceneBuilder build);
  int SceneCount() const { return static_cast<int>(scenes_.size()); }
  // Requests a load of scene index; it happens at the end of the current frame, or at
  // once when no scene is loaded yet. Forbidden inside a physics callback. A failed build
  // leaves an empty scene of that index current (see above).
  void LoadScene(int index);
  bool HasScene() const { return scene_ != nullptr; }
  Scene& scene() const { return *scene_; }

  // Runs one whole frame whose real duration was realDeltaSeconds.
  void RunFrame(float realDeltaSeconds);

  // Called at the end of every frame with the scene (benchmarks draw or time here).
  void SetRenderHook(std::function<void(Scene&)> hook) { renderHook_ = std::move(hook); }

  // --- Drawing: what this engine puts in a draw list after the world ---
  // Adds pass after the passes already added (the UI toolkit's canvases: UiDrawPass); it
  // runs in every list this engine builds from then on. Returns the id that removes it.
  DrawPasses::Id AddDrawPass(DrawPass pass) { return drawPasses_.Add(std::move(pass)); }
  void RemoveDrawPass(DrawPasses::Id id) { drawPasses_.Remove(id); }
  size_t DrawPassCount() const { return drawPasses_.Count(); }
  // Replaces list's contents with the current scene's frame on an output of that size in
  // pixels: backgrounds, the world, then the draw passes. The device that will draw the
  // list prepares it first (Device::PrepareDrawList).
  void BuildDrawList(int outputWidthPx, int outputHeightPx, DrawList& list) {
    drawListBuilder_.Build(scene(), drawPasses_, outputWidthPx, outputHeightPx, list);
  }
  // Called at the start of every frame, after the backend's input and before Start: the UI
  // toolkit hit-tests the new touches here and removes the ones it takes from Input.
  void SetUiInputHook(std::function<void(Scene&)> hook) { uiInputHook_ = std::move(hook); }
  // Called after each scene load (the application checkpoints the save store here).
  void SetSceneLoadedHook(std::function<void(Scene&)> hook) { sceneLoadedHook_ = std::move(hook); }

  void RequestQuit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }

 private:
  struct SceneEntry {
    std::string name;
    SceneBuilder build;
  };
  std::exception_ptr LoadNow(int index);

  std::vector<SceneEntry> scenes_;
  std::unique_ptr<Scene> scene_;
  int pendingLoad_ = -1;
  double physicsAccumulator_ = 0;
  std::function<void(Scene&)> renderHook_;
  DrawListBuilder drawListBuilder_;
  DrawPasses drawPasses_;
  std::function<void(Scene&)> uiInputHook_;
  std::function<void(Scene&)> sceneLoadedHook_;
  bool quitRequested_ = false;
  Engine* previous_ = nullptr;
};
