#pragma once
// Frame-stepped routines as C++20 coroutines. A function returning Routine waits with
// `co_await NextFrame{}`, `co_await Seconds{s}` (game time) or `co_await RealSeconds{s}`
// (unscaled time, which runs on while the time scale is 0). A behaviour starts it with
// StartRoutine, which runs it at once up to its first wait; the scene then resumes it
// once per frame, after Update, in the order routines were started. A routine stops,
// running none of its remaining steps, when its behaviour's object is hidden or destroyed.
//
// Write routines as member or free functions taking their arguments by value; never make
// a capturing lambda a coroutine (its captures die before the routine does).

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

#include "platform/small_pool.h"

// Waits until the next frame's routine step.
struct NextFrame {};
// Waits this many seconds of game time (the time scale applies), and at least one frame;
// while the time scale is 0 it never ends, even for zero seconds.
struct Seconds {
  float seconds = 0;
};
// Waits this many seconds of unscaled time, and at least one frame; the time scale does
// not apply, so it ends while the game is paused.
struct RealSeconds {
  float seconds = 0;
};

// What a suspended routine waits for; the scheduler files it under one queue per kind.
enum class RoutineWait : uint8_t { NextFrame, GameTime, RealTime, Finished, Stopped };

class Routine {
 public:
  struct promise_type {
    // The wait the routine last suspended on; the scheduler reads it right after the
    // resume that set it (the clock has not moved meanwhile) and keeps it in its own
    // queues. Kept small: routine frames are walked every frame.
    float waitSeconds = 0;   // the length of a timed wait
    RoutineWait wait = RoutineWait::NextFrame;
    bool stopped = false;   // stopped while running: it ends at its next wait
    // The exception that ended the routine last resumed, if one did: the scheduler takes it
    // right after that resume returns and rethrows it. Kept out of the frame, which stays
    // small (routine frames are walked every frame).
    static inline std::exception_ptr escaped;

    // Frames come from the small pool, so routines started together sit together in memory.
    static void* operator new(size_t bytes) { return SmallPool::Allocate(bytes); }
    static void operator delete(void* pointer, size_t bytes) noexcept { SmallPool::Free(pointer, bytes); }

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept {
      wait = RoutineWait::Finished;
      return {};
    }
    void return_void() {}
    void unhandled_exception() { escaped = std::current_exception(); }

    std::suspend_always await_transform(NextFrame) {
      Wait(RoutineWait::NextFrame);
      return {};
    }
    std::suspend_always await_transform(Seconds w) {
      Wait(RoutineWait::GameTime);
      waitSeconds = w.seconds;
      return {};
    }
    std::suspend_always await_transform(RealSeconds w) {
      Wait(RoutineWait::RealTime);
      waitSeconds = w.seconds;
      return {};
    }
    void Wait(RoutineWait w) { wait = stopped ? RoutineWait::Stopped : w; }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Destroy(); }

  bool Valid() const { return static_cast<bool>(handle_); }
  // Hands the coroutine over to its new owner (the scene's scheduler).
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle handle) : handle_(handle) {}
  void Destroy() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// Names one started routine, to stop it later. Empty when the routine did not start.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};
