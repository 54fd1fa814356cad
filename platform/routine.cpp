/*
 * Records in the promise what a coroutine waits for, then suspends it; Seconds becomes an absolute
 * game-time deadline.
 */
#include "platform/routine.h"

#include "platform/time.h"

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
  wait = RoutineWait::NextFrame;
  waitFrame = Time::FrameCount();
  return {};
}

std::suspend_always Routine::promise_type::await_transform(Seconds w) {
  wait = RoutineWait::Until;
  waitFrame = Time::FrameCount();
  untilTime = Time::GameTime() + w.seconds;
  return {};
}
