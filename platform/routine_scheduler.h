#pragma once
// The routine scheduler: keeps every started routine of one scene and resumes those that
// are due, once per frame, in the order they were started. The scene owns it and decides
// whether a routine may start (engine.h's teardown rule); the scheduler does the rest.
//
// Each started routine has a slot; a suspended one sits in exactly one wait queue: the
// next-frame queue, or a timer heap (game time, unscaled time). A frame looks only at
// the routines that are due: the next-frame queue and the tops of the heaps. A queue
// entry is a slot number. Stopping a routine frees its frame at once and empties its
// handle; the slot itself is reused only after its queue entry has been passed over,
// so an entry never names a routine started later. The routines of one object's
// behaviours are linked through their slots from the object (Object::firstRoutine_), so
// hiding or destroying the object stops them without a search.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/routine.h"

class Behaviour;

class RoutineScheduler {
 public:
  // Tolerance for game-time waits (and the scene's delayed destruction), so a wait of
  // exactly N frames of a fixed step is not pushed one frame later by float rounding in
  // the accumulated clock.
  static constexpr double kWaitEpsilonSeconds = 1e-6;

  RoutineScheduler() = default;
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs routine at once, up to its first wait, inside the caller (possibly inside another
  // routine), and keeps it until it ends or is stopped. The caller has checked that owner
  // may start one. Rethrows what the routine threw before its first wait.
  RoutineHandle Start(Behaviour& owner, Routine routine);
  // Stops the routine of that handle's id if owner started it and it is still there.
  void Stop(Behaviour& owner, uint64_t id);
  // Stops every routine of owner. A routine running right now ends at its next wait.
  void StopAllOf(Behaviour& owner);
  // The routine phase of a frame: resumes every routine whose wait is over, in start order.
  // A routine that throws ends; the ones after it stay due and run in the next frame.
  void RunDue();
  // Frees every routine and empties every queue (the scene's unload).
  void FinishAll();

  size_t Count() const { return liveRoutines_; }

 private:
  struct RoutineSlot {
    Behaviour* owner = nullptr;
    uint64_t order = 0;       // start order: routines due in the same frame resume by it
    uint32_t generation = 1;  // bumped when the routine ends, so old RoutineHandles miss
    int32_t next = -1, previous = -1;  // the routines on the owner's object (Object::firstRoutine_)
    bool queued = false;      // an entry in a wait queue names this slot
  };
  struct Timer {
    double until;
    uint64_t order;
    uint32_t slot;
  };
  // Waits that began in one frame outside the routine phase's own queue, looked at from
  // the next frame on: first waits of fresh routines (in start order) and timers.
  struct FrameBatch {
    int64_t frame = -1;
    std::vector<uint32_t> fresh;
    std::vector<Timer> gameTimers, realTimers;
  };

  void StopSlot(uint32_t slot);
  bool IsRunning(Routine::Handle handle) const;
  void AfterResume(uint32_t slot, Routine::Handle handle);
  void FinishRoutine(uint32_t slot);
  // A queue entry of slot is passed over: the slot is free again if its routine is gone.
  // Returns whether the routine is still there.
  bool Dequeue(uint32_t slot) {
    if (handles_[slot]) return true;
    slots_[slot].queued = false;
    freeSlots_.push_back(slot);
    return false;
  }
  FrameBatch& CurrentBatch();
  void SettleBatch();
  void PushTimer(std::vector<Timer>& heap, const Timer& timer);
  void TakeDueTimers(std::vector<Timer>& heap, double now);
  void DropStaleTimers();

  std::vector<Routine::Handle> handles_;      // per slot; null once the routine ended
  std::vector<RoutineSlot> slots_;
  std::vector<uint32_t> freeSlots_;
  size_t liveRoutines_ = 0;
  uint64_t nextRoutineOrder_ = 1;
  std::vector<uint32_t> nextFrame_;          // resumed in the routine phase, waiting for the next frame; start order
  std::vector<uint32_t> freshDue_;           // fresh routines' first NextFrame waits that are due; start order
  FrameBatch batch_;                         // waits begun in the latest frame, not yet due
  std::vector<Timer> gameTimers_, realTimers_;  // min-heaps by (until, order)
  std::vector<uint32_t> due_, dueTimers_;    // scratch lists of the routine phase
  size_t staleTimers_ = 0;
  void* loopRunning_ = nullptr;              // the routine the routine phase is resuming
  std::vector<void*> nestedRunning_;         // routines resumed by StartRoutine, innermost last
};
