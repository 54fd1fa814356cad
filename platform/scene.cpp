#include "platform/scene.h"

#include <algorithm>
#include <stdexcept>

#include "platform/log.h"
#include "platform/time.h"

namespace {
// Stands in the update list for a behaviour that has gone; its update gate stays shut.
Behaviour* GoneUpdater() {
  static Behaviour* const gone = new Behaviour();  // never freed: scenes may outlive statics
  return gone;
}
}  // namespace

Scene::Scene(int buildIndex, std::string name) : buildIndex_(buildIndex), name_(std::move(name)) {}

Scene::~Scene() {
  try {
    Unload();
  } catch (const std::exception& e) {
    Log::Error("scene '", Log::Shorten(name_), "': a teardown callback failed: ", e.what());
  } catch (...) {
    Log::Error("scene '", Log::Shorten(name_), "': a teardown callback failed");
  }
  serviceOrder_.clear();
  services_.clear();
}

Object& Scene::CreateObject(std::string objectName, Object* parent) {
  if (parent)
    parent->RefuseInTeardown("create an object under");
  else if (unloading_)
    throw std::logic_error("cannot create object '" + Log::Shorten(objectName) + "': the scene is unloading");
  auto object = std::make_unique<Object>(*this, std::move(objectName));
  Object* raw = object.get();
  if (parent) {
    raw->parent_ = parent;
    parent->children_.push_back(std::move(object));
    raw->activeInHierarchy_ = parent->activeInHierarchy_;
  } else {
    roots_.push_back(std::move(object));
  }
  NoteStructureChange(*raw);
  return *raw;
}

Object& Scene::Instantiate(const Template& t, Object* parent) {
  Object& root = CreateObject(t.name, parent);
  ++instantiating_;
  try {
    root.SetLocalPosition(t.position);
    root.SetLocalRotation(t.rotation);
    root.SetLocalScale(t.scale);
    root.SetLayer(t.layer);
    if (!t.active) root.SetActive(false);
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
  if (nextCreationIndex_ >= (uint64_t{1} << 48)) throw std::length_error("too many behaviours created");
  b.creationIndex_ = nextCreationIndex_++;
  NoteStructureChange(b.object());
  b.objectShown_ = b.object().ActiveInHierarchy();
  b.RefreshUpdateGate();
  behaviours_.push_back({&b, b.creationIndex_});
  index_.Add(b, b.creationIndex_);
  if (b.wantsUpdate_) {
    updaters_.push_back(&b);
    updaterIndices_.push_back(b.creationIndex_);
  }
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
  if (o.InTeardown()) return;      // a dying object wakes nothing up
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

// --- Routines: the scene decides who may start one; its scheduler runs them ---

RoutineHandle Scene::StartRoutine(Behaviour& owner, Routine routine) {
  if (owner.tearingDown_ || owner.object().InTeardown())
    throw std::logic_error("cannot start a routine on a behaviour of '" + Log::Shorten(owner.object().name) +
                           "': it is being destroyed");
  if (!routine.Valid() || !owner.object().ActiveInHierarchy() || owner.IsDying()) return {};
  return routines_.Start(owner, std::move(routine));
}

// --- Start and Update ---

void Scene::RunStart() {
  if (pendingStart_.empty()) return;
  // The lists trade buffers from frame to frame, so a frame allocates nothing.
  startDue_.clear();
  startDue_.swap(pendingStart_);
  startWaiting_.clear();
  for (Behaviour* b : startDue_) {
    if (b->destroyRequested_ || b->started_) continue;
    if (!b->awakened_ || !b->enabled_ || !b->object().ActiveInHierarchy()) {
      startWaiting_.push_back(b);
      continue;
    }
    b->started_ = true;
    b->RefreshUpdateGate();
    b->Start();
  }
  // Those that could not start keep their place ahead of the ones created meanwhile.
  startWaiting_.insert(startWaiting_.end(), pendingStart_.begin(), pendingStart_.end());
  pendingStart_.swap(startWaiting_);
}

void Scene::RunFixedStep(float dtSeconds) {
  for (SceneService* s : serviceOrder_) s->FixedStep(dtSeconds);
}

// GCC would guess that a behaviour's Update is most likely Behaviour's own empty one (the
// only one it sees here) and test for it before every call, out of line; in the walk over
// a thousand behaviours that guess cost about a quarter of the time (bench/engine_bench).
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-devirtualize-speculatively")))
#endif
void Scene::RunUpdate() {
  // Behaviours added during Update wait for the next frame: only those there now run.
  const size_t count = updaters_.size();
  for (size_t i = 0; i < count; ++i) {
    Behaviour* b = updaters_[i];
    if (b->updateGate_) b->Update();
  }
}

void Scene::LeaveUpdates(Behaviour& b) {
  auto it = std::lower_bound(updaterIndices_.begin(), updaterIndices_.end(), b.creationIndex_);
  if (it == updaterIndices_.end() || *it != b.creationIndex_) return;
  Behaviour*& entry = updaters_[static_cast<size_t>(it - updaterIndices_.begin())];
  if (entry != &b) return;
  entry = GoneUpdater();
  ++deadUpdaters_;
}

// --- Destruction ---

void Scene::Destroy(Object& object, float delaySeconds) {
  if (delaySeconds > 0) {
    delayedDestroys_.push_back({Weak<Object>(&object), Time::GameTime() + delaySeconds});
    return;
  }
  if (object.destroyRequested_) return;
  object.destroyRequested_ = true;
  NoteStructureChange(object);
  markedObjects_.emplace_back(&object);
}

void Scene::Destroy(Behaviour& behaviour) {
  if (behaviour.destroyRequested_) return;
  behaviour.destroyRequested_ = true;
  NoteStructureChange(behaviour.object());
  markedBehaviours_.emplace_back(&behaviour);
}

void Scene::RunEndOfFrame() {
  if (!delayedDestroys_.empty()) {
    const double now = Time::GameTime() + RoutineScheduler::kWaitEpsilonSeconds;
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
    index_.Compact();
    deadBehaviours_ = 0;
  }
  if (deadUpdaters_ > 0) {
    size_t kept = 0;
    for (size_t i = 0; i < updaters_.size(); ++i) {
      if (updaters_[i] == GoneUpdater()) continue;
      updaters_[kept] = updaters_[i];
      updaterIndices_[kept] = updaterIndices_[i];
      ++kept;
    }
    updaters_.resize(kept);
    updaterIndices_.resize(kept);
    deadUpdaters_ = 0;
  }
  RethrowTeardownError();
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
  NoteStructureChange(o);
  TearDown(o);
  std::unique_ptr<Object> owned = o.DetachFromParent();
  owned.reset();
}

void Scene::TearDown(Object& root) {
  // The whole subtree enters its teardown before any callback runs, so nothing can be
  // created in it, added to it, moved into or out of it meanwhile: the list stays true.
  std::vector<Object*> subtree;
  auto collect = [&subtree](auto& self, Object& o) -> void {
    for (auto& child : o.children_) self(self, *child);
    subtree.push_back(&o);
  };
  collect(collect, root);
  for (Object* o : subtree) {
    o->tearingDown_ = true;
    o->destroyRequested_ = true;
  }
  for (Object* o : subtree) {  // children before their parent
    for (size_t i = 0; i < o->behaviours_.size(); ++i) TearDownBehaviour(*o->behaviours_[i]);
    for (size_t i = 0; i < serviceOrder_.size(); ++i) Guarded([&] { serviceOrder_[i]->OnObjectDestroyed(*o); });
    for (auto& b : o->behaviours_) b->MarkDead();
    o->MarkDead();
  }
}

void Scene::TearDownBehaviour(Behaviour& b) {
  b.tearingDown_ = true;
  StopRoutinesOf(b);
  Guarded([&] { Disable(b); });
  if (b.awakened_) Guarded([&] { b.OnDestroy(); });
  StopRoutinesOf(b);  // none can have started meanwhile; no routine outlives OnDestroy
  Forget(b);
}

void Scene::DestroyBehaviourNow(Behaviour& b) {
  Object& o = b.object();
  NoteStructureChange(o);
  TearDownBehaviour(b);
  auto it = std::find_if(o.behaviours_.begin(), o.behaviours_.end(), [&](auto& p) { return p.get() == &b; });
  if (it != o.behaviours_.end()) o.behaviours_.erase(it);
}

void Scene::Forget(Behaviour& b) {
  // Slots stay sorted by creation index, so the behaviour is found by bisection.
  auto it = std::lower_bound(behaviours_.begin(), behaviours_.end(), b.creationIndex_,
                             [](const BehaviourSlot& s, uint64_t index) { return s.creationIndex < index; });
  if (it != behaviours_.end() && it->behaviour == &b) {
    it->behaviour = nullptr;
    ++deadBehaviours_;
    index_.Remove(b, b.creationIndex_);
  }
  LeaveUpdates(b);
  if (!b.started_) std::erase(pendingStart_, &b);
  std::erase(pendingAwake_, &b);
}

void Scene::RethrowTeardownError() {
  if (!teardownError_) return;
  std::exception_ptr error = std::exchange(teardownError_, nullptr);
  std::rethrow_exception(error);
}

void Scene::Unload() {
  if (unloading_) return;
  unloading_ = true;  // from here every object is dying and in its teardown
  for (auto& root : roots_) NoteStructureChange(*root);
  // Over the roots as they are now; moves among them are refused from here on anyway.
  for (Object* root : Roots()) TearDown(*root);
  // Every routine stopped with its owner; the frames go before the objects they may name.
  routines_.FinishAll();
  markedObjects_.clear();
  markedBehaviours_.clear();
  delayedDestroys_.clear();
  pendingStart_.clear();
  pendingAwake_.clear();
  roots_.clear();
  behaviours_.clear();
  index_.Clear();
  updaters_.clear();
  updaterIndices_.clear();
  deadBehaviours_ = deadUpdaters_ = 0;
  RethrowTeardownError();
}

void Scene::NoteStructureChange(Object& object) {
  Object* root = &object;
  while (root->parent_) root = root->parent_;
  root->treeVersion_ = ++lastTreeVersion_;
}

std::vector<Object*> Scene::Roots() const {
  std::vector<Object*> out;
  for (auto& r : roots_) out.push_back(r.get());
  return out;
}
