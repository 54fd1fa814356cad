#pragma once
// A behaviour is a piece of logic or a component attached to one scene object, which owns
// it. The scene calls it through the lifecycle below, always on the main thread:
//
//   Awake      once, when it is created on a shown object (or when its object is first shown)
//   OnEnable   after Awake, and each time it is enabled again while its object is shown
//   Start      once, before its first Update, in the frame after it was created, in
//              creation order, when it is enabled and its object shown
//   Update     every frame while it is enabled and its object shown, in creation order
//   OnDisable  when it is disabled or its object hidden
//   OnDestroy  when it or its object is destroyed (at the end of the frame)
//
// Routines started on a behaviour stop when its object is hidden or destroyed; disabling
// the behaviour does not stop them. What a dying behaviour may still do is the teardown
// rule in engine.h.

#include <cstdint>

#include "platform/routine.h"
#include "platform/small_pool.h"
#include "platform/weak.h"

class Object;
class Scene;

class Behaviour : public Lifetime {
 public:
  Behaviour() = default;
  ~Behaviour() override = default;

  // Behaviours come from the small pool, so those created together are walked together
  // by the frame loop. (The virtual destructor hands the derived size to delete.)
  static void* operator new(size_t bytes) { return SmallPool::Allocate(bytes); }
  static void operator delete(void* pointer, size_t bytes) noexcept { SmallPool::Free(pointer, bytes); }

  Object& object() const { return *object_; }
  Scene& scene() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, and its object shown in the hierarchy.
  bool IsActiveAndEnabled() const;
  bool started() const { return started_; }
  // Dying: marked for destruction itself, or its object is dying (Object::IsDying).
  bool IsDying() const;
  bool IsBeingDestroyed() const { return IsDying(); }

  // Runs routine up to its first wait and keeps it stepping once per frame. Returns an
  // empty handle, running nothing, when the object is hidden or dying; throws
  // std::logic_error while this behaviour's teardown callbacks run (engine.h).
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // Components without per-frame work (renderers, colliders) call this, best in their
  // constructor, so the frame loop skips them; called later it takes effect at once.
  void SkipUpdates();

 private:
  friend class Object;
  friend class Scene;

  void RefreshUpdateGate() { updateGate_ = wantsUpdate_ && started_ && enabled_ && objectShown_; }

  // Kept to 32 bytes with the base (two to a cache line): the frame loop walks every
  // behaviour with Update, so fewer bytes each means fewer cache lines per frame.
  Object* object_ = nullptr;
  uint64_t creationIndex_ : 48 = 0;  // 2^48 creations: years of spawning at a million a second
  // All of wantsUpdate_, started_, enabled_ and objectShown_, kept in one flag so the
  // frame loop tests one byte per behaviour.
  bool updateGate_ = false;
  bool enabled_ : 1 = true;
  bool awakened_ : 1 = false;
  bool started_ : 1 = false;
  bool onEnableCalled_ : 1 = false;  // OnEnable ran and OnDisable has not since
  bool wantsUpdate_ : 1 = true;
  bool objectShown_ : 1 = false;     // mirrors object_->ActiveInHierarchy(), so Update need not read the object
  bool destroyRequested_ : 1 = false;
  bool tearingDown_ : 1 = false;     // its OnDisable/OnDestroy at destruction are running or have run
};
