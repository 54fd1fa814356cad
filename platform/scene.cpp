#include "platform/scene.h"

#include <algorithm>

#include "platform/time.h"

namespace {
// Tolerance for game-time waits, so a wait of exactly N frames of a fixed step is not
// pushed one frame later by float rounding in the accumulated clock.
constexpr double kWaitEpsilonSeconds = 1e-6;
}  // namespace

Scene::Scene(int buildIndex, std::string name) : buildIndex_(buildIndex), name_(std::move(name)) {}

Scene::~Scene() {
  tearingDown_ = true;
  for (auto& root : roots_) TearDownSubtree(*root);
  for (auto& entry : routines_)
    if (entry.handle) entry.handle.destroy();
  routines_.clear();
  roots_.clear();
  serviceOrder_.clear();
  services_.clear();
}

Object& Scene::CreateObject(std::string objectName, Object* parent) {
  auto object = std::make_unique<Object>(*this, std::move(objectName));
  Object* raw = object.get();
  if (parent) {
    raw->parent_ = parent;
    parent->children_.push_back(std::move(object));
    raw->activeInHierarchy_ = parent->activeInHierarchy_;
  } else {
    roots_.push_back(std::move(object));
  }
  return *raw;
}

Object& Scene::Instantiate(const Template& t, Object* parent) {
  ++instantiating_;
  Object& root = CreateObject(t.name, parent);
  root.SetLocalPosition(t.position);
  root.SetLocalRotation(t.rotation);
  root.SetLocalScale(t.scale);
  root.SetLayer(t.layer);
  if (!t.active) root.SetActive(false);
  try {
    if (t.build) t.build(root);
  } catch (...) {
    --instantiating_;
    throw;
  }
  if (--instantiating_ == 0) {
    std::vector<Behaviour*> waiting;
    waiting.swap(pendingAwake_);
    for (Behaviour* b : waiting)
      if (b->object().ActiveInHierarchy() && !b->awakened_) Awaken(*b);
  }
  return root;
}

void Scene::Register(Behaviour& b) {
  b.creationIndex_ = nextCreationIndex_++;
  b.objectShown_ = b.object().ActiveInHierarchy();
  b.RefreshUpdateGate();
  behaviours_.push_back({&b, b.creationIndex_});
  if (b.wantsUpdate_) updaters_.push_back({&b, b.creationIndex_});
  pendingStart_.push_back(&b);
  if (instantiating_ > 0)
    pendingAwake_.push_back(&b);
  else if (b.object().ActiveInHierarchy())
    Awaken(b);
}

void Scene::Awaken(Behaviour& b) {
  b.awakened_ = true;
  b.Awake();
  if (b.enabled_ && b.object().ActiveInHierarchy() && !b.onEnableCalled_) Enable(b);
}

void Scene::Enable(Behaviour& b) {
  if (b.onEnableCalled_) return;
  b.onEnableCalled_ = true;
  b.OnEnable();
}

void Scene::Disable(Behaviour& b) {
  if (!b.onEnableCalled_) return;
  b.onEnableCalled_ = false;
  b.OnDisable();
}

void Scene::ObjectShown(Object& o) {
  for (auto& b : o.behaviours_) {
    b->objectShown_ = true;
    b->RefreshUpdateGate();
  }
  if (instantiating_ > 0) return;  // the instantiation awakens the tree when it is built
  for (size_t i = 0; i < o.behaviours_.size(); ++i) {
    Behaviour& b = *o.behaviours_[i];
    if (b.destroyRequested_ || !o.activeInHierarchy_) continue;
    if (!b.awakened_)
      Awaken(b);
    else if (b.enabled_)
      Enable(b);
  }
}

void Scene::ObjectHidden(Object& o) {
  for (auto& b : o.behaviours_) {
    b->objectShown_ = false;
    b->RefreshUpdateGate();
  }
  for (size_t i = 0; i < o.behaviours_.size(); ++i) {
    Behaviour& b = *o.behaviours_[i];
    StopRoutinesOf(b);
    Disable(b);
  }
}

// --- Routines ---

inline void Scene::Resume(size_t index) {
  Routine::Handle handle = routines_[index].handle;
  routines_[index].running = true;
  handle.resume();
  RoutineEntry& entry = routines_[index];  // the vector may have grown during resume
  entry.running = false;
  const auto& promise = handle.promise();
  entry.wait = promise.wait;
  entry.waitFrame = promise.waitFrame;
  entry.untilTime = promise.untilTime;
  if (handle.done() || entry.stopped) {
    std::exception_ptr error = handle.promise().error;
    FinishRoutine(entry);
    if (error) std::rethrow_exception(error);
  }
}


RoutineHandle Scene::StartRoutine(Behaviour& owner, Routine routine) {
  if (!routine.Valid() || !owner.object().ActiveInHierarchy() || owner.object().destroyRequested_ || tearingDown_)
    return {};
  const uint64_t id = nextRoutineId_++;
  routines_.push_back(RoutineEntry{&owner, id, routine.Release()});
  ++owner.liveRoutines_;
  Resume(routines_.size() - 1);
  return {id};
}

void Scene::FinishRoutine(RoutineEntry& entry) {
  if (!entry.handle) return;
  entry.handle.destroy();
  entry.handle = {};
  --entry.owner->liveRoutines_;
  ++finishedRoutines_;
}

void Scene::StopRoutine(Behaviour& owner, uint64_t id) {
  for (auto& entry : routines_) {
    if (entry.id != id || entry.owner != &owner || !entry.handle) continue;
    entry.stopped = true;
    if (!entry.running) FinishRoutine(entry);
    return;
  }
}

void Scene::StopRoutinesOf(Behaviour& owner) {
  if (owner.liveRoutines_ == 0) return;
  for (auto& entry : routines_) {
    if (entry.owner != &owner || !entry.handle) continue;
    entry.stopped = true;
    if (!entry.running) FinishRoutine(entry);
  }
}

void Scene::RunRoutines() {
  const int64_t frame = Time::FrameCount();
  for (size_t i = 0; i < routines_.size(); ++i) {
    RoutineEntry& entry = routines_[i];
    if (!entry.handle || entry.stopped || entry.running) continue;
    if (entry.waitFrame >= frame) continue;
    // A game-time wait ends only in a frame in which game time moves, so nothing waiting
    // on seconds (even zero) goes on while the time scale is 0.
    if (entry.wait == RoutineWait::Until &&
        (Time::DeltaTime() <= 0 || Time::GameTime() + kWaitEpsilonSeconds < entry.untilTime))
      continue;
    Resume(i);
  }
  if (finishedRoutines_ > 64 && finishedRoutines_ * 4 > routines_.size()) {
    std::erase_if(routines_, [](const RoutineEntry& e) { return !e.handle; });
    finishedRoutines_ = 0;
  }
}

// --- Start and Update ---

void Scene::RunStart() {
  std::vector<Behaviour*> due;
  due.swap(pendingStart_);
  std::vector<Behaviour*> notYet;
  for (Behaviour* b : due) {
    if (b->destroyRequested_ || b->started_) continue;
    if (!b->awakened_ || !b->enabled_ || !b->object().ActiveInHierarchy()) {
      notYet.push_back(b);
      continue;
    }
    b->started_ = true;
    b->RefreshUpdateGate();
    b->Start();
  }
  // Those that could not start keep their place ahead of the ones created meanwhile.
  notYet.insert(notYet.end(), pendingStart_.begin(), pendingStart_.end());
  pendingStart_.swap(notYet);
}

void Scene::RunFixedStep(float dtSeconds) {
  for (SceneService* s : serviceOrder_) s->FixedStep(dtSeconds);
}

void Scene::RunUpdate() {
  // Behaviours added during Update wait for the next frame: only those there now run.
  const size_t count = updaters_.size();
  for (size_t i = 0; i < count; ++i) {
    Behaviour* b = updaters_[i].behaviour;
    if (b && b->updateGate_) b->Update();
  }
}

// --- Destruction ---

void Scene::Destroy(Object& object, float delaySeconds) {
  if (delaySeconds > 0) {
    delayedDestroys_.push_back({Weak<Object>(&object), Time::GameTime() + delaySeconds});
    return;
  }
  if (object.destroyRequested_) return;
  object.destroyRequested_ = true;
  markedObjects_.emplace_back(&object);
}

void Scene::Destroy(Behaviour& behaviour) {
  if (behaviour.destroyRequested_) return;
  behaviour.destroyRequested_ = true;
  markedBehaviours_.emplace_back(&behaviour);
}

void Scene::RunEndOfFrame() {
  if (!delayedDestroys_.empty()) {
    const double now = Time::GameTime() + kWaitEpsilonSeconds;
    std::vector<DelayedDestroy> keep;
    for (auto& d : delayedDestroys_) {
      if (!d.object) continue;
      if (d.atGameTime <= now)
        Destroy(*d.object);
      else
        keep.push_back(d);
    }
    delayedDestroys_.swap(keep);
  }
  DestroyMarked();
  if (deadBehaviours_ > 0) {
    std::erase_if(behaviours_, [](const BehaviourSlot& s) { return s.behaviour == nullptr; });
    std::erase_if(updaters_, [](const BehaviourSlot& s) { return s.behaviour == nullptr; });
    deadBehaviours_ = 0;
  }
}

void Scene::DestroyMarked() {
  // OnDestroy may mark more objects; keep going until nothing is left.
  while (!markedObjects_.empty() || !markedBehaviours_.empty()) {
    std::vector<Weak<Behaviour>> behaviours;
    behaviours.swap(markedBehaviours_);
    for (auto& b : behaviours)
      if (b) DestroyBehaviourNow(*b);
    std::vector<Weak<Object>> objects;
    objects.swap(markedObjects_);
    for (auto& o : objects)
      if (o) DestroyObjectNow(*o);
  }
}

void Scene::DestroyObjectNow(Object& o) {
  TearDownSubtree(o);
  std::unique_ptr<Object> owned = o.DetachFromParent();
  owned.reset();
}

void Scene::TearDownSubtree(Object& o) {
  o.destroyRequested_ = true;
  for (size_t i = 0; i < o.children_.size(); ++i) TearDownSubtree(*o.children_[i]);
  for (auto& b : o.behaviours_) {
    StopRoutinesOf(*b);
    if (o.activeInHierarchy_) Disable(*b);
    if (b->awakened_) b->OnDestroy();
    Forget(*b);
  }
  for (SceneService* s : serviceOrder_) s->OnObjectDestroyed(o);
  for (auto& b : o.behaviours_) b->MarkDead();
  o.MarkDead();
}

void Scene::DestroyBehaviourNow(Behaviour& b) {
  Object& o = b.object();
  StopRoutinesOf(b);
  if (o.activeInHierarchy_) Disable(b);
  if (b.awakened_) b.OnDestroy();
  Forget(b);
  auto it = std::find_if(o.behaviours_.begin(), o.behaviours_.end(), [&](auto& p) { return p.get() == &b; });
  if (it != o.behaviours_.end()) o.behaviours_.erase(it);
}

void Scene::Forget(Behaviour& b) {
  // Slots stay sorted by creation index, so the behaviour is found by bisection.
  auto clear = [&b](std::vector<BehaviourSlot>& slots) {
    auto it = std::lower_bound(slots.begin(), slots.end(), b.creationIndex_,
                               [](const BehaviourSlot& s, uint64_t index) { return s.creationIndex < index; });
    if (it == slots.end() || it->behaviour != &b) return false;
    it->behaviour = nullptr;
    return true;
  };
  if (clear(behaviours_)) ++deadBehaviours_;
  if (b.wantsUpdate_) clear(updaters_);
  if (!b.started_) std::erase(pendingStart_, &b);
  std::erase(pendingAwake_, &b);
}

std::vector<Object*> Scene::Roots() const {
  std::vector<Object*> out;
  for (auto& r : roots_) out.push_back(r.get());
  return out;
}
