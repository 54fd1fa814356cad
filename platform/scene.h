#pragma once
// A scene: the tree of objects that one builder made, the behaviours in creation order,
// the routines (kept by its RoutineScheduler, routine_scheduler.h), and the scene services
// (physics and the like). The engine owns the current scene and runs its frame phases in
// a fixed order (engine.h).

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/behaviour.h"
#include "platform/behaviour_cast.h"
#include "platform/behaviour_index.h"
#include "platform/object.h"
#include "platform/routine.h"
#include "platform/routine_scheduler.h"
#include "platform/template.h"
#include "platform/weak.h"

// A per-scene system that the frame loop drives, owned by the scene.
class SceneService {
 public:
  virtual ~SceneService() = default;
  // One fixed step of dtSeconds of game time (physics).
  virtual void FixedStep(float /*dtSeconds*/) {}
  // The object is about to be destroyed (its behaviours' OnDestroy has run).
  virtual void OnObjectDestroyed(Object& /*object*/) {}
};

class Scene {
 public:
  Scene(int buildIndex, std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  int buildIndex() const { return buildIndex_; }
  const std::string& name() const { return name_; }

  // A new empty object under parent (nullptr: a root), shown. Throws std::logic_error
  // when parent is in its teardown, or for a root while the scene unloads (engine.h).
  Object& CreateObject(std::string name, Object* parent = nullptr);
  // A fresh copy of t under parent; its behaviours get Awake before this returns.
  Object& Instantiate(const Template& t, Object* parent = nullptr);
  // Marks object (and its subtree) for destruction at the end of this frame, or at the
  // end of the first frame delaySeconds of game time from now. Marked, it is dying.
  void Destroy(Object& object, float delaySeconds = 0);
  // Removes one behaviour at the end of this frame.
  void Destroy(Behaviour& behaviour);
  // True while the scene tears everything down before it is freed (a scene load).
  bool IsUnloading() const { return unloading_; }

  std::vector<Object*> Roots() const;

  // Every behaviour of type T in the scene, in creation order; hidden ones unless
  // includeHidden is false, dying ones only with Dying::Include. The scene keeps a list per
  // type asked for (behaviour_index.h), so this walks only the behaviours of type T.
  template <class T>
  std::vector<T*> FindAll(bool includeHidden = true, Dying dying = Dying::Skip) const {
    std::vector<T*> found;
    Visit<T>([&](Behaviour* b) {
      if (Keep(b, includeHidden, dying)) found.push_back(BehaviourCast<T>(b));
      return false;
    });
    return found;
  }
  template <class T>
  T* FindFirst(bool includeHidden = true, Dying dying = Dying::Skip) const {
    return FindFirst<T>([](const T&) { return true; }, includeHidden, dying);
  }
  // The first behaviour of type T, in creation order, for which pred holds. pred must not
  // create or destroy behaviours.
  template <class T, class Pred>
  T* FindFirst(Pred pred, bool includeHidden = true, Dying dying = Dying::Skip) const {
    T* first = nullptr;
    Visit<T>([&](Behaviour* b) {
      if (!Keep(b, includeHidden, dying)) return false;
      T* t = BehaviourCast<T>(b);
      if (pred(*t)) first = t;
      return first != nullptr;
    });
    return first;
  }

  // The scene's service of type T, created on first use.
  template <class T>
  T& Service() {
    auto& slot = services_[std::type_index(typeid(T))];
    if (!slot) {
      slot = std::make_unique<T>(*this);
      serviceOrder_.push_back(slot.get());
    }
    return static_cast<T&>(*slot);
  }
  template <class T>
  T* FindService() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  size_t BehaviourCount() const { return behaviours_.size() - deadBehaviours_; }

  // The shape of the tree that object belongs to (the subtree of its root) may have
  // changed: an object in it was created, moved, shown, hidden, reordered, marked for
  // destruction or destroyed, a behaviour on one was added, enabled, disabled, marked or
  // destroyed. Gives that root a new Object::TreeVersion. Values (positions, sizes,
  // colours) are no change of shape.
  void NoteStructureChange(Object& object);
  size_t RoutineCount() const { return routines_.Count(); }

 private:
  friend class Object;
  friend class Behaviour;
  friend class EngineAccess;

  // --- Frame phases, in the order the engine runs them (engine_internal.h) ---
  void RunStart();
  void RunFixedStep(float dtSeconds);
  void RunUpdate();
  void RunRoutines() { routines_.RunDue(); }
  void RunEndOfFrame();
  // Tears down every object while this is still the current scene (engine.h).
  void Unload();

  // Calls visit with every behaviour that may be a T (null for one gone), in creation
  // order, until it returns true.
  template <class T, class Visitor>
  void Visit(Visitor&& visit) const {
    if constexpr (std::is_same_v<std::remove_const_t<T>, Behaviour>) {
      for (const BehaviourSlot& slot : behaviours_)
        if (visit(slot.behaviour)) return;
    } else {
      for (Behaviour* b : index_.Of<T>(behaviours_))
        if (visit(b)) return;
    }
  }
  static bool Keep(const Behaviour* b, bool includeHidden, Dying dying) {
    if (!b) return false;
    if (!includeHidden && !b->object().ActiveInHierarchy()) return false;
    return dying == Dying::Include || !b->IsDying();
  }

  RoutineHandle StartRoutine(Behaviour& owner, Routine routine);
  void StopRoutine(Behaviour& owner, uint64_t id) { routines_.Stop(owner, id); }
  void StopRoutinesOf(Behaviour& owner) { routines_.StopAllOf(owner); }

  struct BehaviourSlot {
    Behaviour* behaviour;  // null once destroyed
    uint64_t creationIndex;
  };
  struct DelayedDestroy {
    Weak<Object> object;
    double atGameTime;
  };

  void Register(Behaviour& b);
  void LeaveUpdates(Behaviour& b);
  void Awaken(Behaviour& b);
  void Enable(Behaviour& b);
  void Disable(Behaviour& b);
  void ObjectShown(Object& o);
  void ObjectHidden(Object& o);

  void DestroyMarked();
  void DestroyObjectNow(Object& o);
  void TearDown(Object& o);
  void TearDownBehaviour(Behaviour& b);
  void DestroyBehaviourNow(Behaviour& b);
  void Forget(Behaviour& b);
  // Runs one user callback of a teardown; the first exception is kept and thrown once the
  // teardown is complete, so a throwing OnDestroy cannot leave a half-destroyed tree.
  template <class F>
  void Guarded(F&& callback) {
    try {
      callback();
    } catch (...) {
      if (!teardownError_) teardownError_ = std::current_exception();
    }
  }
  void RethrowTeardownError();

  int buildIndex_;
  std::string name_;
  std::vector<std::unique_ptr<Object>> roots_;
  std::vector<BehaviourSlot> behaviours_;    // creation order
  mutable BehaviourIndex index_;             // the behaviours by the types queried
  // Those with per-frame work, in creation order, and their creation indices (to find one
  // by bisection). A gone one is replaced by a stand-in that never updates, so the update
  // walk reads one pointer and one flag per behaviour.
  std::vector<Behaviour*> updaters_;
  std::vector<uint64_t> updaterIndices_;
  size_t deadBehaviours_ = 0;
  size_t deadUpdaters_ = 0;
  std::vector<Behaviour*> pendingStart_;     // created, not yet started, creation order
  std::vector<Behaviour*> startDue_, startWaiting_;  // scratch of the start phase
  std::vector<Behaviour*> pendingAwake_;     // created while a template is being built
  int instantiating_ = 0;
  uint64_t nextCreationIndex_ = 1;  // below 2^48 (Behaviour::creationIndex_)

  RoutineScheduler routines_;
  std::vector<Weak<Object>> markedObjects_;
  std::vector<Weak<Behaviour>> markedBehaviours_;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::unordered_map<std::type_index, std::unique_ptr<SceneService>> services_;
  std::vector<SceneService*> serviceOrder_;
  std::exception_ptr teardownError_;
  bool unloading_ = false;
  uint64_t lastTreeVersion_ = 0;  // the latest version handed to a root
};