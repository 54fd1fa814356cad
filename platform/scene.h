#pragma once
// A scene: the tree of objects that one builder made, the behaviours in creation order,
// the routines in start order, and the scene services (physics and the like). The engine
// owns the current scene and runs its frame phases in a fixed order (engine.h).

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/behaviour.h"
#include "platform/object.h"
#include "platform/routine.h"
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

  // A new empty object under parent (nullptr: a root), shown.
  Object& CreateObject(std::string name, Object* parent = nullptr);
  // A fresh copy of t under parent; its behaviours get Awake before this returns.
  Object& Instantiate(const Template& t, Object* parent = nullptr);
  // Marks object (and its subtree) for destruction at the end of this frame, or at the
  // end of the first frame delaySeconds of game time from now.
  void Destroy(Object& object, float delaySeconds = 0);
  // Removes one behaviour at the end of this frame.
  void Destroy(Behaviour& behaviour);

  std::vector<Object*> Roots() const;

  // Every behaviour of type T in the scene, in creation order.
  template <class T>
  std::vector<T*> FindAll(bool includeHidden = true) const {
    std::vector<T*> found;
    for (const BehaviourSlot& slot : behaviours_) {
      Behaviour* b = slot.behaviour;
      if (!b || b->destroyRequested_) continue;
      if (auto* t = dynamic_cast<T*>(b); t && (includeHidden || b->object().ActiveInHierarchy())) found.push_back(t);
    }
    return found;
  }
  template <class T>
  T* FindFirst(bool includeHidden = true) const {
    for (const BehaviourSlot& slot : behaviours_) {
      Behaviour* b = slot.behaviour;
      if (!b || b->destroyRequested_) continue;
      if (auto* t = dynamic_cast<T*>(b); t && (includeHidden || b->object().ActiveInHierarchy())) return t;
    }
    return nullptr;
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

  // --- Frame phases, in the order the engine runs them ---
  void RunStart();
  void RunFixedStep(float dtSeconds);
  void RunUpdate();
  void RunRoutines();
  void RunEndOfFrame();

  size_t BehaviourCount() const { return behaviours_.size() - deadBehaviours_; }
  size_t RoutineCount() const { return routines_.size() - finishedRoutines_; }

 private:
  friend class Object;
  friend class Behaviour;

  struct RoutineEntry {
    Behaviour* owner;
    uint64_t id;
    Routine::Handle handle;
    // A copy of the routine's wait, taken when it suspends, so the frame loop decides
    // whether it is due without touching the coroutine frame.
    double untilTime = 0;
    int64_t waitFrame = 0;
    RoutineWait wait = RoutineWait::None;
    bool stopped = false;
    bool running = false;
  };
  struct BehaviourSlot {
    Behaviour* behaviour;  // null once destroyed
    uint64_t creationIndex;
  };
  struct DelayedDestroy {
    Weak<Object> object;
    double atGameTime;
  };

  void Register(Behaviour& b);
  void Awaken(Behaviour& b);
  void AwakenSubtree(Object& o);
  void Enable(Behaviour& b);
  void Disable(Behaviour& b);
  void ObjectShown(Object& o);
  void ObjectHidden(Object& o);

  RoutineHandle StartRoutine(Behaviour& owner, Routine routine);
  void StopRoutine(Behaviour& owner, uint64_t id);
  void StopRoutinesOf(Behaviour& owner);
  inline void Resume(size_t index);
  void FinishRoutine(RoutineEntry& entry);

  void DestroyMarked();
  void DestroyObjectNow(Object& o);
  void TearDownSubtree(Object& o);
  void DestroyBehaviourNow(Behaviour& b);
  void Forget(Behaviour& b);

  int buildIndex_;
  std::string name_;
  std::vector<std::unique_ptr<Object>> roots_;
  std::vector<BehaviourSlot> behaviours_;    // creation order
  std::vector<BehaviourSlot> updaters_;      // those with per-frame work, creation order
  size_t deadBehaviours_ = 0;
  std::vector<Behaviour*> pendingStart_;     // created, not yet started, creation order
  std::vector<Behaviour*> pendingAwake_;     // created while a template is being built
  int instantiating_ = 0;
  uint64_t nextCreationIndex_ = 1;
  std::vector<RoutineEntry> routines_;
  size_t finishedRoutines_ = 0;
  uint64_t nextRoutineId_ = 1;
  std::vector<Weak<Object>> markedObjects_;
  std::vector<Weak<Behaviour>> markedBehaviours_;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::unordered_map<std::type_index, std::unique_ptr<SceneService>> services_;
  std::vector<SceneService*> serviceOrder_;
  bool tearingDown_ = false;
};
