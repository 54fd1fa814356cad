#include "platform/scene.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "platform/log.h"
#include "platform/time.h"

namespace {
// Tolerance for game-time waits, so a wait of exactly N frames of a fixed step is not
// pushed one frame later by float rounding in the accumulated clock.
constexpr double kWaitEpsilonSeconds = 1e-6;
// Stopped routines leave their timers in the heaps; past this many (and half the heaps)
// the heaps are rebuilt without them.
constexpr size_t kStaleTimersBeforeSweep = 256;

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
    Log::Error("scene '", name_, "': a teardown callback failed: ", e.what());
  } catch (...) {
    Log::Error("scene '", name_, "': a teardown callback failed");
  }
  serviceOrder_.clear();
  services_.clear();
}

Object& Scene::CreateObject(std::string objectName, Object* parent) {
  if (parent)
    parent->RefuseInTeardown("create an object under");
  else if (unloading_)
    throw std::logic_error("cannot create object '" + objectName + "': the scene is unloading");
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
  b.objectShown_ = b.object().ActiveInHierarchy();
  b.RefreshUpdateGate();
  behaviours_.push_back({&b, b.creationIndex_});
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

// --- Routines ---

RoutineHandle Scene::StartRoutine(Behaviour& owner, Routine routine) {
  if (owner.tearingDown_ || owner.object().InTeardown())
    throw std::logic_error("cannot start a routine on a behaviour of '" + owner.object().name +
                           "': it is being destroyed");
  if (!routine.Valid() || !owner.object().ActiveInHierarchy() || owner.IsDying()) return {};
  uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    if (slots_.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) throw std::length_error("too many routines");
    slot = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
    handles_.emplace_back();
  }
  const Routine::Handle handle = routine.Release();
  handles_[slot] = handle;
  RoutineSlot& s = slots_[slot];
  s.owner = &owner;
  s.order = nextRoutineOrder_++;
  s.queued = false;
  Object& object = owner.object();
  s.previous = -1;
  s.next = object.firstRoutine_;
  if (object.firstRoutine_ >= 0) slots_[static_cast<size_t>(object.firstRoutine_)].previous = static_cast<int32_t>(slot);
  object.firstRoutine_ = static_cast<int32_t>(slot);
  ++liveRoutines_;
  const uint64_t id = (static_cast<uint64_t>(s.generation) << 32) | (slot + 1);
  // It runs at once, up to its first wait, inside the caller (possibly inside another routine).
  nestedRunning_.push_back(handle.address());
  handle.resume();
  nestedRunning_.pop_back();
  AfterResume(slot, handle);
  return {id};
}

bool Scene::IsRunning(Routine::Handle handle) const {
  const void* address = handle.address();
  return address == loopRunning_ || std::find(nestedRunning_.begin(), nestedRunning_.end(), address) != nestedRunning_.end();
}

void Scene::AfterResume(uint32_t slot, Routine::Handle handle) {
  // The routine is out of every queue now; it goes into the one it waits for.
  slots_[slot].queued = false;
  const Routine::promise_type& promise = handle.promise();
  if (handle.done() || promise.stopped) {
    std::exception_ptr error = handle.done() ? std::exchange(Routine::promise_type::escaped, nullptr) : nullptr;
    FinishRoutine(slot);
    if (error) std::rethrow_exception(error);
    return;
  }
  slots_[slot].queued = true;
  switch (promise.wait) {
    case RoutineWait::NextFrame:
      CurrentBatch().fresh.push_back(slot);  // only a fresh routine's first wait comes here
      break;
    case RoutineWait::GameTime:
      CurrentBatch().gameTimers.push_back({Time::GameTime() + promise.waitSeconds, slots_[slot].order, slot});
      break;
    case RoutineWait::RealTime:
      CurrentBatch().realTimers.push_back({Time::UnscaledTime() + promise.waitSeconds, slots_[slot].order, slot});
      break;
    case RoutineWait::Finished:
    case RoutineWait::Stopped:
      break;  // handled above
  }
}

void Scene::FinishRoutine(uint32_t slot) {
  Routine::Handle handle = std::exchange(handles_[slot], {});
  if (!handle) return;
  RoutineSlot& s = slots_[slot];
  Object& object = s.owner->object();
  if (s.previous >= 0)
    slots_[static_cast<size_t>(s.previous)].next = s.next;
  else
    object.firstRoutine_ = s.next;
  if (s.next >= 0) slots_[static_cast<size_t>(s.next)].previous = s.previous;
  s.owner = nullptr;
  s.next = s.previous = -1;
  ++s.generation;
  if (!s.queued) freeSlots_.push_back(slot);  // else when its queue entry is passed over
  --liveRoutines_;
  // Last, since the frame's locals may run code of their own as they go.
  handle.destroy();
}

void Scene::StopSlot(uint32_t slot) {
  const Routine::Handle handle = handles_[slot];
  Routine::promise_type& promise = handle.promise();
  if (IsRunning(handle)) {
    promise.stopped = true;  // it ends at its next wait, or when this resume returns
    return;
  }
  if (promise.wait == RoutineWait::GameTime || promise.wait == RoutineWait::RealTime) ++staleTimers_;
  FinishRoutine(slot);
}

void Scene::StopRoutine(Behaviour& owner, uint64_t id) {
  const uint64_t low = id & 0xffffffffu;
  if (low == 0 || low > slots_.size()) return;
  const auto slot = static_cast<uint32_t>(low - 1);
  const RoutineSlot& s = slots_[slot];
  if (s.generation != static_cast<uint32_t>(id >> 32) || s.owner != &owner || !handles_[slot]) return;
  StopSlot(slot);
}

void Scene::StopRoutinesOf(Behaviour& owner) {
  // The object's list holds the routines of all its behaviours. A routine's locals may
  // stop or start routines as its frame goes, so the list is read again from its head
  // after each one that ends.
  Object& object = owner.object();
  int32_t at = object.firstRoutine_;
  while (at >= 0) {
    const auto slot = static_cast<uint32_t>(at);
    if (slots_[slot].owner != &owner || IsRunning(handles_[slot])) {
      if (slots_[slot].owner == &owner) handles_[slot].promise().stopped = true;
      at = slots_[slot].next;
      continue;
    }
    StopSlot(slot);
    at = object.firstRoutine_;
  }
}

Scene::FrameBatch& Scene::CurrentBatch() {
  const int64_t frame = Time::FrameCount();
  if (batch_.frame != frame) {
    SettleBatch();
    batch_.frame = frame;
  }
  return batch_;
}

void Scene::SettleBatch() {
  for (uint32_t slot : batch_.fresh)
    if (Dequeue(slot)) freshDue_.push_back(slot);
  for (const Timer& t : batch_.gameTimers)
    if (Dequeue(t.slot)) PushTimer(gameTimers_, t);
  for (const Timer& t : batch_.realTimers)
    if (Dequeue(t.slot)) PushTimer(realTimers_, t);
  batch_.fresh.clear();
  batch_.gameTimers.clear();
  batch_.realTimers.clear();
}

namespace {
// Heap order: the earliest end first, then the earliest started.
bool EndsLater(double untilA, uint64_t orderA, double untilB, uint64_t orderB) {
  return untilA > untilB || (untilA == untilB && orderA > orderB);
}
}  // namespace

void Scene::PushTimer(std::vector<Timer>& heap, const Timer& timer) {
  heap.push_back(timer);
  std::push_heap(heap.begin(), heap.end(),
                 [](const Timer& a, const Timer& b) { return EndsLater(a.until, a.order, b.until, b.order); });
}

void Scene::TakeDueTimers(std::vector<Timer>& heap, double now) {
  auto later = [](const Timer& a, const Timer& b) { return EndsLater(a.until, a.order, b.until, b.order); };
  while (!heap.empty() && heap.front().until <= now) {
    std::pop_heap(heap.begin(), heap.end(), later);
    const uint32_t slot = heap.back().slot;
    heap.pop_back();
    if (Dequeue(slot))
      dueTimers_.push_back(slot);
    else if (staleTimers_ > 0)
      --staleTimers_;
  }
}

void Scene::DropStaleTimers() {
  auto later = [](const Timer& a, const Timer& b) { return EndsLater(a.until, a.order, b.until, b.order); };
  for (std::vector<Timer>* heap : {&gameTimers_, &realTimers_}) {
    std::erase_if(*heap, [this](const Timer& t) { return !Dequeue(t.slot); });
    std::make_heap(heap->begin(), heap->end(), later);
  }
  staleTimers_ = 0;
}

void Scene::RunRoutines() {
  const int64_t frame = Time::FrameCount();
  if (batch_.frame != frame) SettleBatch();  // the waits begun before this frame are due from now on
  if (staleTimers_ > kStaleTimersBeforeSweep && staleTimers_ * 2 > gameTimers_.size() + realTimers_.size())
    DropStaleTimers();

  // A game-time wait ends only in a frame in which game time moves, so nothing waiting
  // on seconds (even zero) goes on while the time scale is 0.
  dueTimers_.clear();
  if (Time::DeltaTime() > 0) TakeDueTimers(gameTimers_, Time::GameTime() + kWaitEpsilonSeconds);
  TakeDueTimers(realTimers_, Time::UnscaledTime() + kWaitEpsilonSeconds);

  // This frame's due routines, in start order: the three lists are each in start order.
  if (!freshDue_.empty() || !dueTimers_.empty()) {
    auto order = [this](uint32_t slot) { return slots_[slot].order; };
    std::sort(dueTimers_.begin(), dueTimers_.end(), [&](uint32_t a, uint32_t b) { return order(a) < order(b); });
    std::vector<uint32_t>* lists[3] = {&nextFrame_, &freshDue_, &dueTimers_};
    size_t at[3] = {0, 0, 0};
    due_.clear();
    for (;;) {
      int best = -1;
      uint64_t bestOrder = 0;
      for (int l = 0; l < 3; ++l) {
        std::vector<uint32_t>& list = *lists[l];
        while (at[l] < list.size() && !Dequeue(list[at[l]])) ++at[l];
        if (at[l] == list.size()) continue;
        const uint64_t o = order(list[at[l]]);
        if (best < 0 || o < bestOrder) {
          best = l;
          bestOrder = o;
        }
      }
      if (best < 0) break;
      const uint32_t slot = (*lists[best])[at[best]++];
      slots_[slot].queued = true;  // in the due list now
      due_.push_back(slot);
    }
    nextFrame_.swap(due_);
    freshDue_.clear();
    dueTimers_.clear();
  }

  // The due list is walked in place: a routine that waits for the next frame again keeps
  // its entry, so the list stays in start order; the others leave it. Nothing else adds
  // to this list meanwhile (routines started now wait in the frame's batch).
  uint32_t* const items = nextFrame_.data();
  const size_t count = nextFrame_.size();
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t slot = items[i];
    const Routine::Handle handle = handles_[slot];
    if (!handle) {  // stopped since it was queued
      slots_[slot].queued = false;
      freeSlots_.push_back(slot);
      continue;
    }
    loopRunning_ = handle.address();  // left set until the next routine: no other code runs in between
    handle.resume();
    if (handle.promise().wait == RoutineWait::NextFrame) [[likely]] {
      items[kept++] = slot;
      continue;
    }
    loopRunning_ = nullptr;
    try {
      AfterResume(slot, handle);
    } catch (...) {
      // The routines after the failing one stay due: they run in the next frame.
      for (size_t j = i + 1; j < count; ++j) items[kept++] = items[j];
      nextFrame_.resize(kept);
      throw;
    }
  }
  loopRunning_ = nullptr;
  nextFrame_.resize(kept);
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
  // Over the roots as they are now; moves among them are refused from here on anyway.
  for (Object* root : Roots()) TearDown(*root);
  // Every routine stopped with its owner; the frames go before the objects they may name.
  for (uint32_t slot = 0; slot < handles_.size(); ++slot)
    if (handles_[slot]) FinishRoutine(slot);
  nextFrame_.clear();
  freshDue_.clear();
  batch_ = {};
  gameTimers_.clear();
  realTimers_.clear();
  markedObjects_.clear();
  markedBehaviours_.clear();
  delayedDestroys_.clear();
  pendingStart_.clear();
  pendingAwake_.clear();
  roots_.clear();
  behaviours_.clear();
  updaters_.clear();
  updaterIndices_.clear();
  deadBehaviours_ = deadUpdaters_ = 0;
  RethrowTeardownError();
}

std::vector<Object*> Scene::Roots() const {
  std::vector<Object*> out;
  for (auto& r : roots_) out.push_back(r.get());
  return out;
}
