#include "platform/routine_scheduler.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "platform/behaviour.h"
#include "platform/object.h"
#include "platform/time.h"

namespace {
// Stopped routines leave their timers in the heaps; past this many (and half the heaps)
// the heaps are rebuilt without them.
constexpr size_t kStaleTimersBeforeSweep = 256;
}  // namespace

RoutineHandle RoutineScheduler::Start(Behaviour& owner, Routine routine) {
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

bool RoutineScheduler::IsRunning(Routine::Handle handle) const {
  const void* address = handle.address();
  return address == loopRunning_ || std::find(nestedRunning_.begin(), nestedRunning_.end(), address) != nestedRunning_.end();
}

void RoutineScheduler::AfterResume(uint32_t slot, Routine::Handle handle) {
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

void RoutineScheduler::FinishRoutine(uint32_t slot) {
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

void RoutineScheduler::StopSlot(uint32_t slot) {
  const Routine::Handle handle = handles_[slot];
  Routine::promise_type& promise = handle.promise();
  if (IsRunning(handle)) {
    promise.stopped = true;  // it ends at its next wait, or when this resume returns
    return;
  }
  if (promise.wait == RoutineWait::GameTime || promise.wait == RoutineWait::RealTime) ++staleTimers_;
  FinishRoutine(slot);
}

void RoutineScheduler::Stop(Behaviour& owner, uint64_t id) {
  const uint64_t low = id & 0xffffffffu;
  if (low == 0 || low > slots_.size()) return;
  const auto slot = static_cast<uint32_t>(low - 1);
  const RoutineSlot& s = slots_[slot];
  if (s.generation != static_cast<uint32_t>(id >> 32) || s.owner != &owner || !handles_[slot]) return;
  StopSlot(slot);
}

void RoutineScheduler::StopAllOf(Behaviour& owner) {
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

RoutineScheduler::FrameBatch& RoutineScheduler::CurrentBatch() {
  const int64_t frame = Time::FrameCount();
  if (batch_.frame != frame) {
    SettleBatch();
    batch_.frame = frame;
  }
  return batch_;
}

void RoutineScheduler::SettleBatch() {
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

void RoutineScheduler::PushTimer(std::vector<Timer>& heap, const Timer& timer) {
  heap.push_back(timer);
  std::push_heap(heap.begin(), heap.end(),
                 [](const Timer& a, const Timer& b) { return EndsLater(a.until, a.order, b.until, b.order); });
}

void RoutineScheduler::TakeDueTimers(std::vector<Timer>& heap, double now) {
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

void RoutineScheduler::DropStaleTimers() {
  auto later = [](const Timer& a, const Timer& b) { return EndsLater(a.until, a.order, b.until, b.order); };
  for (std::vector<Timer>* heap : {&gameTimers_, &realTimers_}) {
    std::erase_if(*heap, [this](const Timer& t) { return !Dequeue(t.slot); });
    std::make_heap(heap->begin(), heap->end(), later);
  }
  staleTimers_ = 0;
}

void RoutineScheduler::RunDue() {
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

void RoutineScheduler::FinishAll() {
  for (uint32_t slot = 0; slot < handles_.size(); ++slot)
    if (handles_[slot]) FinishRoutine(slot);
  nextFrame_.clear();
  freshDue_.clear();
  batch_ = {};
  gameTimers_.clear();
  realTimers_.clear();
}
